/*
 * Writes practice results as lines of seven fields parted by semicolons and finds earlier ones
 * again. PracticeLogLine and ParsePracticeLogLine are the two halves of the format and have to
 * change together, along with kFieldCount. AddToPracticeLog appends a line; EarlierPractice reads
 * the whole log and picks the entries about one subject. Subjects are cleaned the same way for
 * writing and for searching, otherwise one that contains a semicolon would not be found again.
 */
#include "app/practice_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/stored_file_append.h"
#include "dos/program_path.h"

namespace {

constexpr char kSeparator = ';';
constexpr std::size_t kFieldCount = 7;

std::string Decimal(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  // Empty fields count: "a;;b" gives three, a separator at the end adds an empty last one, and an
  // empty line gives one.
  for (;;) {
    const std::size_t end = line.find(kSeparator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// A subject as the log keeps it: no separator and no line end inside.
std::string Sanitised(std::string_view subject) {
  std::string text(subject);
  for (char& c : text) {
    // One character replaces one, so the length stays the same: "a;b" becomes "a,b".
    if (c == kSeparator || c == '\r' || c == '\n') c = ',';
  }
  return text;
}

bool ToInt(std::string_view text, int& value) {
  const std::string copy(text);
  char* end = nullptr;
  const long parsed = std::strtol(copy.c_str(), &end, 10);
  // The number must fill the whole field: "40x" and an empty field are refused, and `value` then
  // keeps what it had.
  if (copy.empty() || *end != '\0') return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ToDouble(std::string_view text, double& value) {
  const std::string copy(text);
  char* end = nullptr;
  // Reads the sign that the mean is written with, as in "+3.2". Unlike ToInt it writes `value`
  // even when it fails; the parser then discards the entry.
  value = std::strtod(copy.c_str(), &end);
  return !copy.empty() && *end == '\0';
}

}  // namespace

std::string PracticeLogLine(const PracticeLogEntry& entry) {
  // Only the subject is cleaned; When and Tempo go in as they are and must hold neither a
  // semicolon nor a line end. The offsets are rounded to one decimal, so 3.24 comes back as 3.2.
  return entry.When + kSeparator + Sanitised(entry.Subject) + kSeparator + entry.Tempo + kSeparator + std::to_string(entry.Hits) +
         kSeparator + Decimal("%+.1f", entry.MeanMs) + kSeparator + Decimal("%.1f", entry.SpreadMs) + kSeparator +
         std::to_string(entry.Within10Percent);
}

std::optional<PracticeLogEntry> ParsePracticeLogLine(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != kFieldCount) return std::nullopt;
  PracticeLogEntry entry;
  entry.When = fields[0];
  entry.Subject = fields[1];
  entry.Tempo = fields[2];
  if (!ToInt(fields[3], entry.Hits) || !ToDouble(fields[4], entry.MeanMs) || !ToDouble(fields[5], entry.SpreadMs) ||
      !ToInt(fields[6], entry.Within10Percent)) {
    return std::nullopt;
  }
  return entry;
}

std::string PracticeLogNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string PracticeLogPath() { return dos::ProgramDir() + std::string(kPracticeLogName); }

std::vector<PracticeLogEntry> EarlierPractice(std::string_view logPath, std::string_view subject, std::size_t most) {
  std::string content;
  std::vector<PracticeLogEntry> earlier;
  // A log that cannot be read, as before the first entry, counts as no earlier practice.
  if (!ReadStoredFile(logPath, content)) return earlier;
  const std::string wanted = Sanitised(subject);
  std::string_view rest = content;
  std::vector<PracticeLogEntry> all;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line end is still taken: the rest is then used up and the loop ends.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line that does not parse is passed over, so a damaged one does not hide the others.
    if (auto entry = ParsePracticeLogLine(line); entry && entry->Subject == wanted) all.push_back(*entry);
  }
  // The latest is the last in the file, whatever its date says: of the matches A, B, C with `most`
  // 2 the result is C, B.
  for (auto it = all.rbegin(); it != all.rend() && earlier.size() < most; ++it) earlier.push_back(*it);
  return earlier;
}

bool AddToPracticeLog(std::string_view logPath, const PracticeLogEntry& entry) {
  const std::uint16_t code = AppendToStoredFile(logPath, PracticeLogLine(entry) + "\r\n", {}, "~ueblog.tmp");
  if (code == 0) return true;
  std::fprintf(stderr, "klopf: the practice log %s cannot be written (DOS error %u)\n", std::string(logPath).c_str(),
               static_cast<unsigned>(code));
  return false;
}
