#pragma once
// What the fuzz targets share: a scratch directory of this process (the readers take file
// names, so each input is written to a file there), the emulated PC switched on once for the
// readers that write to its text screen or memory, and message boxes and notices that go
// nowhere.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Enters a fresh scratch directory (on a memory file system where there is one), switches on
// a virtual-time PC with the null sink in text mode and silences the message boxes and the
// notices kept beyond the screen. Once per process; later calls do nothing.
void Prepare();

// Writes the input as the file `name` in the scratch directory (the current directory).
void WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Takes every key the reader left in the keyboard buffer.
void DrainKeyboard();

}  // namespace fuzz
