/*
 * Keeps a settings file in memory as the line list SettingsLines and finds sections and keys in it
 * by case-sensitive substring search. A change runs in the order load, put, save: loading replaces
 * the whole list, PutSetting alters only the list, and saving writes it out. Lines that no key
 * lookup touches go back as they were read.
 */
#include "config/settings_lines.h"

#include <algorithm>

#include "common/text_file.h"

std::list<std::string> SettingsLines;

namespace {

using Line = std::list<std::string>::iterator;

std::string Header(std::string_view section) { return "[" + std::string(section) + "]"; }

bool Contains(const std::string& line, std::string_view text) { return line.find(text) != std::string::npos; }

// Both brackets anywhere in a line make it a header, so a value containing them ends its section
// too.
bool IsSectionHeader(const std::string& line) { return Contains(line, "[") && Contains(line, "]"); }

Line FindHeader(std::string_view section) {
  const std::string header = Header(section);
  return std::find_if(SettingsLines.begin(), SettingsLines.end(),
                      [&](const std::string& line) { return Contains(line, header); });
}

// The key's line between the header and the next section, or the end of the list.
Line FindKey(Line header, std::string_view key) {
  // The header must be a real element, not the end of the list; both callers check that. The first
  // line containing the key's text wins, even if the text stands in its value.
  for (Line line = std::next(header); line != SettingsLines.end() && !IsSectionHeader(*line); ++line) {
    if (Contains(*line, key)) return line;
  }
  return SettingsLines.end();
}

}  // namespace

void ClearSettingsLines() { SettingsLines.clear(); }

bool LoadSettingsLines(std::string_view fileName) {
  // Cleared before any check: a file that does not open leaves the list empty, a read error leaves
  // the lines before it.
  ClearSettingsLines();
  if (!TextFileExists(fileName)) return false;
  TextFile file;
  if (!OpenTextFile(file, fileName, false)) return false;
  bool ok = true;
  std::string line;
  while (ok && !TextFileEof(file)) {
    ok = ReadTextLine(file, line);
    if (ok) SettingsLines.push_back(line);
  }
  ok = ok && LastTextIoResult == 0;  // TextFileEof ends the loop on a read error too
  CloseTextFile(file);
  return ok;
}

std::string GetSetting(std::string_view section, std::string_view key) {
  const Line header = FindHeader(section);
  if (header == SettingsLines.end()) return {};
  const Line line = FindKey(header, key);
  if (line == SettingsLines.end()) return {};
  const std::size_t equals = line->find('=');
  // "Von=80" has its "=" at 3 and gives "80"; blanks are not trimmed.
  return equals == std::string::npos ? *line : line->substr(equals + 1);
}

bool PutSetting(std::string_view section, std::string_view key, std::string_view value) {
  const std::string newLine = std::string(key) + "=" + std::string(value);
  const Line header = FindHeader(section);
  if (header == SettingsLines.end()) {
    SettingsLines.push_back(Header(section));
    SettingsLines.push_back(newLine);
    return true;
  }
  if (const Line line = FindKey(header, key); line != SettingsLines.end()) {
    *line = newLine;
  } else {
    // With "Von=80" already under the header, adding "Bis=120" puts it above that line.
    SettingsLines.insert(std::next(header), newLine);
  }
  return true;
}

bool SaveSettingsLines(std::string_view fileName) {
  // A failed backup ends the save before the new file is opened.
  if (TextFileExists(fileName) && !BackupToOld(fileName)) return false;
  TextFile file;
  if (!OpenTextReplacement(file, fileName)) return false;
  bool ok = true;
  for (auto line = SettingsLines.begin(); ok && line != SettingsLines.end(); ++line) ok = WriteTextLine(file, *line);
  ok = ok && CommitTextFile(file);
  CloseTextFile(file);  // a copy not committed is dropped: no file rather than part of one
  return ok;
}
