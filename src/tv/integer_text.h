#pragma once
// The standard integer conversion of text, shared by the validators and the file readers:
// leading blanks are skipped, then an optional "+" or "-", then decimal digits, or "$" and
// hexadecimal digits. An empty text or any other character (a trailing blank too) is invalid.
// A decimal value must lie in the target's range; a hexadecimal one is the bit pattern of the
// target width ("$FFFF" is -1 as a 16-bit value), so it may have at most that many bits.

#include <cstdint>
#include <string_view>

// The text as a 32-bit value; false (value untouched) when the text does not convert.
bool StrToLong(std::string_view text, std::int32_t& value);

// The text as a 16-bit value; false (value untouched) when the text does not convert.
bool StrToInt16(std::string_view text, std::int16_t& value);
