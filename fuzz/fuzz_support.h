#pragma once
// What the fuzz targets share: a scratch directory of this process (the readers take file
// names, so each input is written to a file there), the emulated PC switched on once for the
// readers that write to its text screen or memory, and message boxes and notices that go
// nowhere. The working directory stays where it was: libFuzzer reads its corpus folders and
// writes new inputs and findings by the paths it was given, relative ones too, all through the run.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes a fresh scratch directory (on a memory file system where there is one), switches on
// a virtual-time PC with the null sink in text mode and silences the message boxes and the
// notices kept beyond the screen. Once per process; later calls do nothing.
void Prepare();

// Writes the input as the file `name` in the scratch directory; its full path, for the reader.
std::string WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Takes every key the reader left in the keyboard buffer.
void DrainKeyboard();

}  // namespace fuzz
