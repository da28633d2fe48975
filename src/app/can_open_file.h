#pragma once
// The presence test of the installation check, the lesson text and the new bar file: a file
// counts as present when it can be opened for reading (a read-only file included).

#include <string_view>

// False for an empty name without touching the disk; otherwise opens the file for reading and
// closes it again at once.
bool CanOpenFile(std::string_view name);
