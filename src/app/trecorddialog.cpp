/*
 * Ties the general help command and the recording text to THelpDialog's shared handling.
 */
#include "app/trecorddialog.h"

#include "app/commands.h"

namespace {

constexpr std::string_view kRecordHelpFile = "AUFN.HLP";

}  // namespace

TRecordDialog::TRecordDialog(const TRect& bounds, std::string_view title)
    : THelpDialog(bounds, title, cmHelpGeneral, kRecordHelpFile) {}
