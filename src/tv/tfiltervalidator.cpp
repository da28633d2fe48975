/*
 * Checks text against one 256-entry set filled in the constructor, so typing and confirming follow
 * the same rule.
 */
#include "tv/tfiltervalidator.h"

#include "text/cp437.h"
#include "tv/msgbox.h"

TFilterValidator::TFilterValidator(std::string_view validChars) {
  for (char c : validChars) admit(c, true);
}

void TFilterValidator::error() {
  messageBox("Unerlaubtes Zeichen in der Eingabe"_cp437, mfError | mfOKButton);
}

bool TFilterValidator::isValidInput(std::string& text, bool /*suppressFill*/) { return allAdmitted(text); }

bool TFilterValidator::isValid(std::string_view text) { return allAdmitted(text); }

// Empty text passes, since no character in it can fail.
bool TFilterValidator::allAdmitted(std::string_view text) const {
  for (char c : text) {
    if (!admits(c)) return false;
  }
  return true;
}
