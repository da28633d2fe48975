#pragma once
// File names as the file dialog handles them: CP437 texts in DOS style on the host's files.
// Backslashes and slashes both separate directories; a drive letter is ignored (the host has
// none); letters are matched without regard to case, as DOS does, through the DOS layer.

#include <string>
#include <string_view>

// Whether the name contains "*" or "?".
bool isWild(std::string_view name);

// DOS-style match of a name against a pattern with "*" and "?", letters in any case.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The current directory as a CP437 text with a trailing "/".
std::string currentDirectory();

// The full name of `name` taken relative to `directory` (which ends in "/"): separators become
// "/", "." and ".." are resolved, ASCII letters become upper case.
std::string fexpand(std::string_view name, std::string_view directory);

// Splits a name after its last separator: ("A/B/", "C.TKT").
void splitFileName(std::string_view name, std::string& directory, std::string& fileName);

// Whether the name names an existing directory.
bool isDirectory(std::string_view name);

// Whether the name's directory exists and its last part has no character DOS refuses in names.
bool validFileName(std::string_view name);
