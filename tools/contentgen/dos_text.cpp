/*
 * Turns UTF-8 text into CP437 with CR LF line ends. DosTextFromUtf8 cuts and numbers the lines;
 * DosLine converts and checks each one, and its first fault ends the conversion with a
 * ContentError carrying that number.
 */
#include "dos_text.h"

#include "content_error.h"
#include "text/cp437.h"

namespace contentgen {

namespace {

// One source line (without its line end) in CP437, checked.
std::string DosLine(std::string_view utf8, int lineNumber) {
  std::string line;
  for (std::size_t i = 0; i < utf8.size();) {
    // Decoding moves i past the character, so the loop has no step of its own.
    const char32_t u = cp437::decodeUtf8(utf8, i);
    if (u < 0x20 || u == 0x7F) throw ContentError(lineNumber, "control character (a tab?) in the text");
    const unsigned char c = cp437::fromUnicode(u);
    // '?' also stands for a character without a CP437 code, so a real question mark is told apart
    // by its source value.
    if (c == '?' && u != U'?') throw ContentError(lineNumber, "character not in code page 437");
    line.push_back(static_cast<char>(c));
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() > kMaxTextColumns) {
    throw ContentError(lineNumber, "line of " + std::to_string(line.size()) + " columns, at most " +
                                       std::to_string(kMaxTextColumns) + " fit the viewer");
  }
  return line;
}

}  // namespace

std::string DosTextFromUtf8(std::string_view utf8) {
  std::string dos;
  int lineNumber = 0;
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t end = utf8.find('\n', begin);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    dos += DosLine(line, ++lineNumber) + "\r\n";
    // A final newline adds no empty line, and a last line without one still gets CR LF: "a\nb" and
    // "a\nb\n" give the same result.
    begin = end + 1;
  }
  return dos;
}

}  // namespace contentgen
