#pragma once
// TFilterValidator: admits only texts made of the given characters, keystroke by keystroke
// and when the dialog is confirmed.

#include <bitset>
#include <string>
#include <string_view>

#include "tv/tvalidator.h"

class TFilterValidator : public TValidator {
 public:
  // The admitted characters, as CP437 bytes.
  explicit TFilterValidator(std::string_view validChars);

  void error() override;
  bool isValidInput(std::string& text, bool suppressFill) override;
  bool isValid(std::string_view text) override;

  bool admits(char c) const { return validChars_[static_cast<unsigned char>(c)]; }

 protected:
  void admit(char c, bool admitted) { validChars_[static_cast<unsigned char>(c)] = admitted; }

 private:
  bool allAdmitted(std::string_view text) const;

  std::bitset<256> validChars_;
};
