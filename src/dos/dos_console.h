#pragma once
// The DOS console: text written to the standard output, and the buffered line input that waits
// for Return, both on the BIOS text screen and the one BIOS keyboard buffer. These are the plain
// text lines before the desktop exists and after it has gone.

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

constexpr std::size_t kMaxInputLine = 127;

// Writes CP437 bytes through teletype output (CR, LF and backspace act as on the console).
void WriteText(std::string_view text);
// Writes the text and ends the line (CR LF).
void WriteLine(std::string_view text = {});

// Reads one line: typed characters are echoed at the cursor, Backspace takes back the last one,
// Return ends the line (the cursor goes to the next line) and is not part of it. Keys without a
// character (function keys, arrows) and control characters are ignored, as is a character typed
// past maxLength. Keys typed before the call are taken from the buffer first.
std::string ReadLine(std::size_t maxLength = kMaxInputLine);

}  // namespace dos
