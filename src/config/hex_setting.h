#pragma once
// The hexadecimal form of the settings file's card values: "0X" and four upper-case digits.

#include <cstdint>
#include <string>
#include <string_view>

// Zeros, then "X" (any case), then at most four hexadecimal digits; anything else gives what
// was read so far, 0 before the "X". Never an error.
std::uint16_t ParseHexSetting(std::string_view text);
// "0X0220" for 0x220.
std::string FormatHexSetting(std::uint16_t value);
