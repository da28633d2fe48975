#pragma once
// Adding lines at the end of a stored file (a log, a list of measurements) without ever changing
// it in place: its former content and the new text go into a new version of the file through
// the one replacement path (dos/file_replacement.h), so that a full disk, a failure or the
// program's end at any step leaves the former content whole, and no temporary file but after
// a SIGKILL (the next write clears it). A file that is there but cannot be read is left alone,
// since its lines would be lost. Names are DOS names and are not cut.

#include <cstdint>
#include <string>
#include <string_view>

// Every byte of the file; an absent file is empty. False when it is there and cannot be read.
bool ReadStoredFile(std::string_view name, std::string& content);

// Adds `text`, after `headerOfNewFile` when the file is absent or empty. The DOS error code of
// the write (0 = success).
std::uint16_t AppendToStoredFile(std::string_view name, std::string_view text, std::string_view headerOfNewFile = {},
                                 std::string_view temporaryName = {});
