#pragma once
// Typing into the program's dialogs in a whole-program test: keys one after the other at a
// steady pace, digits and letters by their PC key codes, and a look at the program's values
// on its own thread at the time reached.

#include <cstdint>
#include <functional>
#include <string_view>

#include "whole_program_support.h"

namespace program_test {

constexpr std::uint16_t kKeyTab = 0x0F09;
constexpr std::uint16_t kKeyBackspace = 0x0E08;
constexpr std::uint16_t kKeySpace = 0x3920;
constexpr std::uint16_t kKeyDown = 0x5000;
constexpr std::uint16_t kKeyPgDn = 0x5100;
constexpr std::uint16_t kKeyCtrlPgDn = 0x7600;
constexpr std::uint16_t kKeyF1 = 0x3B00;
constexpr std::uint16_t kKeyF8 = 0x4200;
constexpr std::uint16_t kKeyAltB = 0x3000;
constexpr std::uint16_t kKeyAltL = 0x2600;
constexpr std::uint16_t kKeyAltQ = 0x1000;
constexpr std::uint16_t kKeyAltW = 0x1100;
constexpr std::uint16_t kKeyN = 0x316E;  // the "~N~ein" of a question box
constexpr std::uint16_t kKeyJ = 0x246A;  // its "~J~a"

// The PC key code of a digit, a lower-case letter or one of ". / _ -".
std::uint16_t KeyOf(char c);

class DialogKeys {
 public:
  DialogKeys(WholeProgram& program, double startMs, double gapMs = 40)
      : program_(program), at_(startMs), gap_(gapMs) {}

  DialogKeys& key(std::uint16_t code, int times = 1);
  DialogKeys& text(std::string_view text);
  // Lets `ms` pass before the next key.
  DialogKeys& wait(double ms);
  // Runs `look` on the program's thread now (after the keys so far have had their time).
  DialogKeys& look(std::function<void()> look);
  // Alt-X and Return to end the run.
  void quit();

  double now() const { return at_; }

 private:
  WholeProgram& program_;
  double at_;
  double gap_;
};

}  // namespace program_test
