#pragma once
// The presence test of the installation check, the lesson text, the new bar file and the file
// dialogs that load an existing file: a file counts as present when it can be opened for reading
// (a read-only file included; a directory, a device or a pipe does not count).

#include <string_view>

// False for an empty name without touching the disk; otherwise opens the file for reading and
// closes it again at once.
bool CanOpenFile(std::string_view name);
