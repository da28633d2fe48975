/*
 * Formats timed hits as CSV lines and appends them to the file that an environment variable names.
 * AddToTimingFile checks that there is something to write and somewhere to write it, and reports a
 * failed write without passing it on to the caller.
 */
#include "app/practice_timing_file.h"

#include <cstdio>
#include <cstdlib>

#include "common/stored_file_append.h"
#include "text/cp437.h"

namespace {

// A bar number is three characters of any kind: one with a comma or a quote is quoted.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return cp437::toUtf8(text);
  std::string quoted = "\"";
  for (char c : cp437::toUtf8(text)) {
    // A quote inside a quoted field is doubled: the bar number 1,2 becomes "1,2" and 1"2 becomes
    // "1""2".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string TimingFileLines(std::span<const TimedHit> hits, std::int64_t start) {
  std::string lines;
  for (const TimedHit& hit : hits) {
    // Times are in nanoseconds: a hit 1500000000 after the start is written as 1.5000.
    lines += Number("%.4f", static_cast<double>(hit.At - start) / 1e9) + ',' + hit.Drum + ',' + CsvField(hit.BarNumber) +
             ',' + std::to_string(hit.Step) + ',' + Number("%.3f", hit.OffsetMs) + ',' + Number("%g", hit.Tempo) + ',' +
             (hit.GapBar ? '1' : '0') + '\n';
  }
  return lines;
}

void AddToTimingFile(std::span<const TimedHit> hits, std::int64_t start) {
  const char* path = std::getenv(std::string(kTimingFileVariable).c_str());
  // A variable that is set but empty counts as not set.
  if (path == nullptr || *path == '\0' || hits.empty()) return;
  const std::uint16_t code = AppendToStoredFile(cp437::fromUtf8(path), TimingFileLines(hits, start),
                                                std::string(kTimingFileHeader) + "\n");
  if (code != 0) {
    std::fprintf(stderr, "klopf: %s=\"%s\": the hit timings cannot be written (DOS error %u)\n",
                 std::string(kTimingFileVariable).c_str(), path, static_cast<unsigned>(code));
  }
}
