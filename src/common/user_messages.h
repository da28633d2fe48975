#pragma once
// How the program's operations below the desktop tell the user of a failure and ask a yes/no
// question. The application plugs in its message boxes; until then failures go to the
// standard error output and questions are answered "no". Texts are CP437; "\n" breaks a line.

#include <functional>
#include <string_view>

enum class MessageKind { Error, Warning, Information, Confirmation };

using MessageReporter = std::function<void(MessageKind kind, std::string_view text)>;
// A warning box with the buttons "~J~a" and "~N~ein": true for "~J~a".
using YesNoQuestion = std::function<bool(std::string_view text)>;

// An empty function puts the default back.
void SetMessageReporter(MessageReporter reporter);
void SetYesNoQuestion(YesNoQuestion question);

// A box of that kind with the single button "O~K~".
void ReportError(MessageKind kind, std::string_view text);
bool AskYesNo(std::string_view text);

// A notice of a file the program goes on with although it is not as it should be (a sample
// that is no Creative Voice File, or of another rate). It is written on the text screen, where
// the next picture of the desktop covers it, and kept: by default as a line on the standard
// error output, which the terminal keeps in klopf.log and shows after the end. `endsLine`
// false writes it on the screen without a line end, the copy kept is a line all the same.
using NoticeKeeper = std::function<void(std::string_view text)>;
void SetNoticeKeeper(NoticeKeeper keeper);
void ReportNotice(std::string_view text, bool endsLine = true);
