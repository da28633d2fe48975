#include "bars/bar_file.h"

#include <cstdio>
#include <optional>

#include "common/user_messages.h"
#include "dos/dos_files.h"
#include "text/cp437.h"
#include "tv/integer_text.h"

namespace {

constexpr std::size_t kNumberColumns = 4;
constexpr std::size_t kStepColumn = 4;  // 0-based: columns 5-7
constexpr std::size_t kFirstStepColumn = 8;
constexpr std::string_view kHiHatPair = "X ";

constexpr int kBarIndexLimit = 15;
constexpr int kBarIndexDelta = 5;

constexpr std::string_view kWriteError = "Fehler beim Schreiben in Taktdatei";

std::string Padded(std::string_view number) {
  std::string padded(number);
  if (padded.size() < kNumberColumns) padded.resize(kNumberColumns, ' ');
  return padded;
}

bool IsBlank(std::string_view number) { return number.find_first_not_of(' ') == std::string_view::npos; }

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The number the current bar is stored under: at most three characters.
std::string CurrentBarNumber() { return BarDefinition.BarNumber.substr(0, kBarNumberLength); }

BarLines DefaultBarLines() {
  return {std::string(kDefaultBarLine1), std::string(kDefaultBarLine2), std::string(kDefaultBarLine3)};
}

// A number field of the bar file by the standard integer conversion: " 7" is 7, "7 " is bad.
std::optional<int> FieldValue(std::string_view line, std::size_t column, std::size_t width) {
  std::int16_t value = 0;
  if (column >= line.size() || !StrToInt16(line.substr(column, width), value)) return std::nullopt;
  return value;
}

// A probability field: a number outside 0..99 is as bad as one that does not convert.
std::optional<int> ProbabilityValue(std::string_view line, std::size_t column) {
  const std::optional<int> value = FieldValue(line, column, 2);
  if (!value || *value < 0 || *value > kMaxProbability) return std::nullopt;
  return value;
}

std::string StepField(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", value);
  return text;
}

std::string ProbabilityField(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The three lines of the current bar with the given drum columns.
template <class SnareText, class BassText>
BarLines FormatBar(SnareText snareText, BassText bassText) {
  BarLines lines{Padded(CurrentBarNumber()) + StepField(BarDefinition.LastStep) + ' ',
                 std::string(kFirstStepColumn, ' '), std::string(kFirstStepColumn, ' ')};
  for (int i = 0; i <= BarDefinition.LastStep && i < kMaxSteps; ++i) {
    lines[0] += snareText(i);
    lines[1] += bassText(i);
    lines[2] += BarDefinition.HiHatMarks[static_cast<std::size_t>(i)] == 'X' ? kHiHatPair : "  ";
  }
  return lines;
}

void SaveBarLines(const BarLines& lines) {
  TextFile file;
  bool stored = false;
  if (OpenTextFile(file, BarFileName, false)) stored = StoreBar(file, CurrentBarNumber(), lines);
  if (!stored) ReportError(MessageKind::Error, kWriteError);
  CloseTextFile(file);
}

bool WriteBar(TextFile& file, const BarLines& lines) {
  bool ok = true;
  for (std::size_t i = 0; ok && i < lines.size(); ++i) ok = WriteTextLine(file, lines[i]);
  return ok;
}

bool EndsLine(const std::string& raw) { return !raw.empty() && (raw.back() == '\n' || raw.back() == '\r'); }

// Writes a new version of the bar file with `bar` (or nothing) in place of every bar of the
// padded number, and `bar` after the last line the readers see when `appendBar`. Every other
// byte comes through as it was: lines of any length, their line ends, and a Ctrl-Z with
// whatever follows it. The new version takes the bar file's place only when every step
// succeeded; afterwards the bar file is open for reading again.
bool RewriteBarFile(TextFile& barFile, const std::string& padded, const BarLines* bar, bool appendBar) {
  if (!SeekTextFile(barFile, 0)) return false;
  TextFile copy;
  if (!OpenTextReplacement(copy, BarFileName, kBarTempFileName)) return false;
  bool ok = true;
  bool lastLineEnded = true;
  std::string line;
  std::string raw;
  while (ok && !TextFileEof(barFile)) {
    ok = ReadRawTextLine(barFile, line, raw, kBarLineLength);
    if (!ok) break;
    if (StartsWith(line, padded)) {
      ok = ReadRawTextLine(barFile, line, raw, kBarLineLength) && ReadRawTextLine(barFile, line, raw, kBarLineLength);
      if (ok && bar != nullptr) ok = WriteBar(copy, *bar);
      lastLineEnded = true;
    } else {
      ok = WriteText(copy, raw);
      lastLineEnded = EndsLine(raw);
    }
  }
  ok = ok && LastTextIoResult == 0;  // TextFileEof ends the loop on a read error too
  // An appended bar begins a line of its own, before a Ctrl-Z, where the readers find it.
  if (ok && appendBar) ok = (lastLineEnded || WriteText(copy, "\r\n")) && WriteBar(copy, *bar);
  std::string rest;
  if (ok) ok = ReadRestOfTextFile(barFile, rest) && WriteText(copy, rest);
  if (!ok) {
    CloseTextFile(copy);  // drops the copy
    return false;
  }
  CloseTextFile(barFile);
  if (!CommitTextFile(copy)) return false;
  return OpenTextFile(barFile, BarFileName, false);
}

// The number of a header line: up to the first blank, at most four characters.
std::string HeaderNumber(std::string line) {
  if (line.size() < kNumberColumns) line.resize(kNumberColumns, ' ');
  if (line[2] == ' ') return line.substr(0, 2);
  if (line[3] == ' ') return line.substr(0, 3);
  return line.substr(0, 4);
}

bool IsHeader(std::string_view line) { return !line.empty() && line[0] >= '0' && line[0] <= '9'; }

}  // namespace

bool FindBar(TextFile& file, std::string& number, BarLines& lines) {
  const bool first = number.empty();
  if (!first && IsBlank(number)) return false;  // all-blank numbers would match every line 2 and 3
  const std::string padded = first ? std::string() : Padded(number);
  if (!SeekTextFile(file, 0)) return false;
  bool found = false;
  while (LastTextIoResult == 0 && !TextFileEof(file)) {
    if (!ReadTextLine(file, lines[0], kBarLineLength)) break;
    if (first) {
      std::string key = lines[0].substr(0, kNumberColumns);
      key.erase(key.find_last_not_of(' ') + 1);
      const bool read = ReadTextLine(file, lines[1], kBarLineLength) && ReadTextLine(file, lines[2], kBarLineLength);
      if (read && !key.empty()) {
        number = key;
        BarDefinition.BarNumber = key.substr(0, kBarNumberLength);
        found = true;
      }
      break;
    }
    if (StartsWith(lines[0], padded)) {
      found = ReadTextLine(file, lines[1], kBarLineLength) && ReadTextLine(file, lines[2], kBarLineLength);
      break;
    }
  }
  return found && LastTextIoResult == 0;
}

bool StoreBar(TextFile& file, std::string_view number, const BarLines& lines) {
  if (IsBlank(number)) return false;  // such a bar could never be found again
  std::string padded = Padded(number);
  BarLines found;
  const bool present = FindBar(file, padded, found);
  if (!present && LastTextIoResult != 0) return false;
  return RewriteBarFile(file, padded, &lines, !present);
}

void ReadBar(std::string& number) {
  TextFile file;
  BarLines lines;
  bool found = false;
  if (OpenTextFile(file, BarFileName, false)) found = FindBar(file, number, lines);
  if (!found) {
    ReportError(MessageKind::Error,
                "Takt " + number + " nicht in dieser Taktdatei," +
                    std::string(" (Falsche Taktdatei für den Song geladen ?)"_cp437) +
                    " oder Fehler beim Einlesen !\nDie Standardwerte wurden eingestellt !");
    number = std::string(kStartBarNumber);
    lines = DefaultBarLines();
  }
  CloseTextFile(file);

  const std::optional<int> lastStep = FieldValue(lines[0], kStepColumn, 3);
  if (!lastStep || *lastStep < 0 || *lastStep >= kMaxSteps) {
    ReportError(MessageKind::Error, "Fehler 1 in Taktdatei");
    BarDefinition.LastStep = 15;
  } else {
    BarDefinition.LastStep = static_cast<std::int16_t>(*lastStep);
  }
  BarDefinition.SnareProbability.fill(50);
  BarDefinition.BassProbability.fill(50);
  for (std::size_t i = 0; i <= static_cast<std::size_t>(BarDefinition.LastStep); ++i) {
    const std::size_t column = kFirstStepColumn + 2 * i;
    if (const auto snare = ProbabilityValue(lines[0], column)) {
      BarDefinition.SnareProbability[i] = static_cast<std::uint8_t>(*snare);
    } else {
      ReportError(MessageKind::Error, "Fehler 2 in Taktdatei");
    }
    if (const auto bass = ProbabilityValue(lines[1], column)) {
      BarDefinition.BassProbability[i] = static_cast<std::uint8_t>(*bass);
    } else {
      ReportError(MessageKind::Error, "Fehler 3 in Taktdatei");
    }
    const bool hiHat = column < lines[2].size() && lines[2].substr(column, 2) == kHiHatPair;
    BarDefinition.HiHatMarks[i] = hiHat ? 'X' : ' ';
  }
}

void SaveCurrentBar() {
  SaveBarLines(FormatBar([](int i) { return ProbabilityField(BarDefinition.SnareProbability[static_cast<std::size_t>(i)]); },
                         [](int i) { return ProbabilityField(BarDefinition.BassProbability[static_cast<std::size_t>(i)]); }));
}

void SaveRolledPattern(const DrumRow& snareRow, const DrumRow& bassRow) {
  SaveBarLines(FormatBar([&](int i) { return snareRow[static_cast<std::size_t>(i)] == 'S' ? "99" : "00"; },
                         [&](int i) { return bassRow[static_cast<std::size_t>(i)] == 'B' ? "99" : "00"; }));
}

bool DeleteBar(std::string_view number) {
  if (!AskYesNo("Willst du den Takt " + std::string(number) + std::string(" wirklich löschen ?"_cp437))) return false;
  TextFile file;
  if (!OpenTextFile(file, BarFileName, false)) {
    ReportError(MessageKind::Error, kWriteError);
    return false;
  }
  std::string padded = Padded(number);
  BarLines found;
  if (!FindBar(file, padded, found)) {
    // A bar that is not there has its own box; a file that could not be read is a failed change.
    ReportError(MessageKind::Error, LastTextIoResult == 0
                                        ? "Takt " + padded + " nicht in dieser Taktdatei, oder Fehler beim Einlesen !\n"
                                        : std::string(kWriteError));
    CloseTextFile(file);
    return false;
  }
  const bool deleted = RewriteBarFile(file, padded, nullptr, false);
  if (!deleted) ReportError(MessageKind::Error, kWriteError);
  CloseTextFile(file);
  return deleted;
}

std::string ReadNextBarKey(TextFile& file) {
  std::string line;
  while (!TextFileEof(file)) {
    if (!ReadTextLine(file, line, kBarLineLength)) return {};
    if (IsHeader(line)) return HeaderNumber(line);
  }
  return {};
}

std::string ListedBarNumber(std::string_view number) {
  const std::string header = Padded(number.substr(0, kBarNumberLength));
  return IsHeader(header) ? HeaderNumber(header) : std::string();
}

void BuildBarIndex() {
  BarIndex = std::make_unique<TStringCollection>(kBarIndexLimit, kBarIndexDelta);
  TextFile file;
  if (!OpenTextFile(file, BarFileName, false)) {
    ReportError(MessageKind::Error, "Finde Datei nicht \"" + BarFileName + "\"");
    CloseTextFile(file);
    return;
  }
  for (std::string key = ReadNextBarKey(file); !key.empty(); key = ReadNextBarKey(file)) {
    if (key[0] != ' ') BarIndex->insert(std::make_unique<std::string>(key));  // refused when there
  }
  // A read error ends the index where it stands; the user learns why it is short.
  if (LastTextIoResult != 0) ReportError(MessageKind::Error, "Fehler beim Einlesen der Taktdatei \"" + BarFileName + "\"");
  CloseTextFile(file);
}
