/*
 * Passes messages, questions and notices to functions the application plugs in, and falls back to
 * standard error or "no" while a slot is empty. The three slots are shared by the whole program.
 */
#include "common/user_messages.h"

#include <cstdio>
#include <string>
#include <utility>

#include "dos/dos_console.h"
#include "text/cp437.h"

namespace {

// A static inside the function is built on first use, so a slot can be set even while other files'
// globals are still being initialised.
MessageReporter& Reporter() {
  static MessageReporter reporter;
  return reporter;
}

YesNoQuestion& Question() {
  static YesNoQuestion question;
  return question;
}

NoticeKeeper& Keeper() {
  static NoticeKeeper keeper;
  return keeper;
}

}  // namespace

void SetMessageReporter(MessageReporter reporter) { Reporter() = std::move(reporter); }
void SetYesNoQuestion(YesNoQuestion question) { Question() = std::move(question); }

void ReportError(MessageKind kind, std::string_view text) {
  if (Reporter()) {
    Reporter()(kind, text);
    return;
  }
  // Indexed by MessageKind, so the titles must keep the order of its values.
  static constexpr const char* kTitles[] = {"Fehler", "Warnung", "Information", "Bestätigung"};
  std::fprintf(stderr, "%s: %s\n", kTitles[static_cast<int>(kind)], cp437::toUtf8(text).c_str());
}

bool AskYesNo(std::string_view text) { return Question() ? Question()(text) : false; }

void SetNoticeKeeper(NoticeKeeper keeper) { Keeper() = std::move(keeper); }

void ReportNotice(std::string_view text, bool endsLine) {
  if (endsLine) {
    dos::WriteLine(text);
  } else {
    dos::WriteText(text);
  }
  // The screen has been written by now in either case; the keeper replaces only the copy on
  // standard error.
  if (Keeper()) {
    Keeper()(text);
    return;
  }
  std::fprintf(stderr, "klopf: %s\n", cp437::toUtf8(text).c_str());
}
