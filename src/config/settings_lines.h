#pragma once
// The line list that the settings file is read into and written from (SettingsLines), with the
// key lookup and the key insertion of the settings format.

#include <list>
#include <string>
#include <string_view>

extern std::list<std::string> SettingsLines;

// Empties the list and reads every line of the file into it (at most 255 characters each);
// true when the file was opened and read to its end.
bool LoadSettingsLines(std::string_view fileName);
// The value of the key in the section: after the first "=" of the key's line (the whole line
// without "="); empty when the section or the key is not there.
std::string GetSetting(std::string_view section, std::string_view key);
// Replaces the key's line, or inserts it directly after the section's header (a new section
// goes at the end), so keys added one after another stand in reverse order.
bool PutSetting(std::string_view section, std::string_view key, std::string_view value);
// Backs up an existing file to ".OLD" and writes the list as the new file, which appears only
// when it was written in full.
bool SaveSettingsLines(std::string_view fileName);
void ClearSettingsLines();
