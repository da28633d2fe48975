/*
 * Turns characters into PC key codes and hands them to the program under test, each with the time
 * at which it is due. Keys and looks share one clock, `at_`, which moves on by the gap after each
 * of them, so chained calls take effect in the order written. A wait only moves the clock.
 */
#include "dialog_keys.h"

#include <string>
#include <utility>

namespace program_test {

std::uint16_t KeyOf(char c) {
  // Scan codes of the PC keyboard, row by row.
  static const std::string digits = "1234567890";  // scan codes 0x02 .. 0x0B
  static const std::string rowQ = "qwertyuiop";     // 0x10 ..
  static const std::string rowA = "asdfghjkl";      // 0x1E ..
  static const std::string rowZ = "zxcvbnm";        // 0x2C ..
  // Scan code in the high byte, character in the low one: '3' has index 2, scan code 0x04, and
  // becomes 0x0433.
  const auto code = [c](int scan) { return static_cast<std::uint16_t>(scan << 8 | static_cast<unsigned char>(c)); };
  if (std::size_t i = digits.find(c); i != std::string::npos) return code(0x02 + static_cast<int>(i));
  if (std::size_t i = rowQ.find(c); i != std::string::npos) return code(0x10 + static_cast<int>(i));
  if (std::size_t i = rowA.find(c); i != std::string::npos) return code(0x1E + static_cast<int>(i));
  if (std::size_t i = rowZ.find(c); i != std::string::npos) return code(0x2C + static_cast<int>(i));
  switch (c) {
    case '.': return code(0x34);
    case '/': return code(0x35);
    case '-': return code(0x0C);
    case '_': return code(0x0C);
    // Characters not listed above, capitals included, also land here and keep their own low byte:
    // 'A' gives 0x3941.
    default: return code(0x39);  // blank
  }
}

DialogKeys& DialogKeys::key(std::uint16_t code, int times) {
  for (int i = 0; i < times; ++i) {
    program_.type(at_, code);
    at_ += gap_;
  }
  return *this;
}

DialogKeys& DialogKeys::text(std::string_view text) {
  for (char c : text) key(KeyOf(c));
  return *this;
}

DialogKeys& DialogKeys::wait(double ms) {
  at_ += ms;
  return *this;
}

DialogKeys& DialogKeys::look(std::function<void()> look) {
  program_.at(at_, std::move(look));
  at_ += gap_;
  return *this;
}

void DialogKeys::quit() {
  key(0x2D00);
  program_.type(at_ + 1000, 0x1C0D);
}

}  // namespace program_test
