#pragma once
// TRecordDialog: the dialogs of "Noten ausrichten" (the grid and step count before a
// recording, the grid again when the user re-aligns it). Its "~H~ilfe" button's command opens
// the recording help "AUFN.HLP" over the whole dialog, inside it.

#include "app/thelpdialog.h"

class TRecordDialog : public THelpDialog {
 public:
  TRecordDialog(const TRect& bounds, std::string_view title);
};
