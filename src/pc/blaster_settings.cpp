/*
 * Turns BLASTER text into a BlasterSettings and back. parse lowers the text, splits it at blanks
 * and reads a word as one letter with a number, starting from the struct's defaults, so a missing
 * or refused word leaves its field alone. fromEnvironment runs parse on the variable and reports
 * the refused words beside the settings that result.
 */
#include "pc/blaster_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pc {
namespace {

// The number after a setting's letter in `base`; nullopt when it is not one entirely.
std::optional<long> number(const std::string& digits, int base) {
  // Without this test a lone letter would count as 0, because strtol then leaves end on the
  // terminator: "d" would select channel 0.
  if (digits.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, base);
  // Trailing characters refuse the whole number, so "5x" is not 5. A number too large for long
  // comes back as LONG_MAX and fails the callers' range checks.
  if (*end != '\0' || value < 0) return std::nullopt;
  return value;
}

bool validIrq(long v) { return v == 2 || v == 3 || v == 5 || v == 7 || v == 9 || v == 10 || v == 11 || v == 12 || v == 15; }
bool validDma8(long v) { return v == 0 || v == 1 || v == 3; }
bool validDma16(long v) { return validDma8(v) || (v >= 5 && v <= 7); }

}  // namespace

std::uint8_t BlasterSettings::dspMajor() const {
  switch (type) {
    case 1: return 1;
    case 3: return 2;
    case 2: case 4: case 5: return 3;
    default: return 4;
  }
}

std::uint8_t BlasterSettings::dspMinor() const {
  switch (type) {
    case 1: return 5;
    case 3: return 1;
    case 2: case 4: case 5: return 2;
    default: return 5;
  }
}

std::optional<BlasterSettings> BlasterSettings::parse(const std::string& text, std::string* ignored) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::istringstream words(lower);
  std::string word;
  BlasterSettings settings;
  while (words >> word) {
    // Ends the parse at once, wherever the word stands: "a240 none" gives no card, and the port
    // already read is dropped.
    if (word == "none") return std::nullopt;
    const std::string digits = word.substr(1);
    bool taken = true;
    switch (word[0]) {
      case 'a':
        // The condition stores its own result in taken, so one test both guards the field and
        // decides whether the word is reported: "a220" sets 0x220, "a50" is below 0x100 and goes
        // to `ignored`.
        if (auto v = number(digits, 16); (taken = v && *v >= 0x100 && *v <= 0x3F0)) {
          settings.port = static_cast<std::uint16_t>(*v);
        }
        break;
      case 'i':
        if (auto v = number(digits, 10); (taken = v && validIrq(*v))) settings.irq = static_cast<int>(*v);
        break;
      case 'd':
        if (auto v = number(digits, 10); (taken = v && validDma8(*v))) settings.dma8 = static_cast<int>(*v);
        break;
      case 'h':
        if (auto v = number(digits, 10); (taken = v && validDma16(*v))) settings.dma16 = static_cast<int>(*v);
        break;
      case 't':
        if (auto v = number(digits, 10); (taken = v && *v >= 1 && *v <= 6)) settings.type = static_cast<int>(*v);
        break;
      case 'm': case 'p': case 'e':
        break;
      default:
        taken = false;
        break;
    }
    if (!taken && ignored != nullptr) {
      if (!ignored->empty()) *ignored += ' ';
      for (char c : word) *ignored += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return settings;
}

std::optional<BlasterSettings> BlasterSettings::fromEnvironment() {
  const char* value = std::getenv("BLASTER");
  if (value == nullptr || *value == '\0') return BlasterSettings{};
  std::string ignored;
  auto settings = parse(value, &ignored);
  if (settings && !ignored.empty()) {
    std::fprintf(stderr, "klopf: BLASTER: ignored \"%s\"; the card is %s\n", ignored.c_str(), settings->text().c_str());
  }
  return settings;
}

std::string BlasterSettings::text() const {
  char line[48];
  std::snprintf(line, sizeof line, "A%X I%d D%d H%d T%d", port, irq, dma8, dma16, type);
  return line;
}

}  // namespace pc
