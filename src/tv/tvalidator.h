#pragma once
// TValidator: checks the text of an input line. isValidInput() judges every keystroke's result
// (false: the input line takes the key back), isValid() the whole text when the dialog is
// confirmed; valid() is isValid() with error() shown on failure. The base admits everything.

#include <cstdint>
#include <string>
#include <string_view>

// Status of a validator.
inline constexpr std::uint16_t vsOk = 0;
inline constexpr std::uint16_t vsSyntax = 1;

// Options of a validator.
inline constexpr std::uint16_t voFill = 0x0001;      // the validator may complete the text
inline constexpr std::uint16_t voTransfer = 0x0002;  // the validator transfers the field's data
inline constexpr std::uint16_t voOnAppend = 0x0004;  // check input only when it is appended

class TValidator {
 public:
  TValidator() = default;
  virtual ~TValidator() = default;
  TValidator(const TValidator&) = delete;
  TValidator& operator=(const TValidator&) = delete;

  // Tells the user why the text is refused.
  virtual void error() {}
  // Whether a text being typed can still become valid; may complete it when voFill is set
  // and suppressFill is false.
  virtual bool isValidInput(std::string& text, bool suppressFill);
  // Whether a finished text is valid.
  virtual bool isValid(std::string_view text);

  // isValid(), with error() when it fails.
  bool valid(std::string_view text);

  std::uint16_t status = vsOk;
  std::uint16_t options = 0;
};
