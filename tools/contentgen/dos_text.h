#pragma once
// Help and lesson texts: written in UTF-8, shipped as DOS text (code page 437, CR LF) that the
// program's text viewer shows without scrolling sideways.

#include <cstddef>
#include <string>
#include <string_view>

namespace contentgen {

// The viewer windows show 77 columns; a line ends at least one column before the frame.
constexpr std::size_t kMaxTextColumns = 76;

// The DOS form of a UTF-8 text: every line in CP437 with its trailing blanks dropped and ended
// by CR LF. Throws ContentError for a character CP437 lacks, a control character (a tab
// included) or a line longer than kMaxTextColumns.
std::string DosTextFromUtf8(std::string_view utf8);

}  // namespace contentgen
