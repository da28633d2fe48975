/*
 * Turns a command down while a lesson file is loaded: the command picks the message, and one that
 * has no message here goes through without a box.
 */
#include "app/lesson_rule.h"

#include "app/commands.h"
#include "common/bar_definition.h"
#include "text/cp437.h"
#include "tv/msgbox.h"

bool IsLessonFile(std::string_view barFileName) { return barFileName.find("LESSON") != std::string_view::npos; }

bool RefusedByLessonRule(std::uint16_t command) {
  if (!IsLessonFile(BarFileName)) return false;
  std::string_view text;
  switch (command) {
    case cmSaveBar: text = "Speichern in LESSON*.* Dateien nicht erlaubt !"; break;
    case cmDeleteBar: text = "Löschen aus LESSON*.* Dateien nicht erlaubt !"_cp437; break;
    case cmNewBar: text = "Einfügen von neuen Takten in LESSON*.* Dateien nicht erlaubt !"_cp437; break;
    case cmEditBar: text = "Editieren von LESSON*.* Dateien nicht erlaubt !"; break;
    case cmRecord: text = "Aufnahme bei geladener LESSON*.* Datei nicht erlaubt !"; break;
    default: return false;
  }
  // The user has answered the box before true goes back, so the caller just has to drop the
  // command.
  messageBox(text, mfInformation | mfOKButton);
  return true;
}
