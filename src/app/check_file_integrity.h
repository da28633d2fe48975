#pragma once
// The full test of a file that comes with the program: present and readable, of its expected
// size and checksum. Its messages are plain text lines (the desktop does not exist yet); a
// changed file is reported and waits for Return, so the user reads it before the next check.

#include <cstdint>
#include <string_view>

namespace file_integrity {
constexpr int kIntact = 0;
constexpr int kUnreadable = 1;       // cannot be opened, or a read failed
constexpr int kChecksumDiffers = 3;  // size as expected
constexpr int kSizeDiffers = 4;      // whatever the checksum
}  // namespace file_integrity

// `name` is the full name (program directory and file name), as the messages show it.
int CheckFileIntegrity(std::string_view name, std::int32_t expectedSize, std::int32_t expectedChecksum);
