#pragma once
// The practice log "ueben.log" in the program directory: one line for every playback in which
// hits were timed, so that a drummer sees the progress with a bar over days:
//   2027-01-04 12:43;014 (config.tkt);120;40;+3.2;8.4;72
// date and time; what was played (the bar and its bar file, or the song's bars); the tempo
// (lowest-highest when it changed); the hits; their mean offset and spread in ms; the share
// within +-10 ms in percent. The log only grows, and never in place (common/stored_file_append.h),
// so that no full disk or kill during a write costs an earlier line; a write that fails is
// one line on the standard error output and the program goes on.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kPracticeLogName = "ueben.log";

struct PracticeLogEntry {
  std::string When;     // "2027-01-04 12:43"
  std::string Subject;  // "014 (config.tkt)", "Song 014,015"
  std::string Tempo;    // "120", "80-120"
  int Hits = 0;
  double MeanMs = 0;
  double SpreadMs = 0;
  int Within10Percent = 0;
};

std::string PracticeLogLine(const PracticeLogEntry& entry);
std::optional<PracticeLogEntry> ParsePracticeLogLine(std::string_view line);
// The local date and time now as the log writes it.
std::string PracticeLogNow();

// The program directory's log.
std::string PracticeLogPath();
// The last `most` entries of the log about `subject`, the latest first.
std::vector<PracticeLogEntry> EarlierPractice(std::string_view logPath, std::string_view subject, std::size_t most);
// Adds the entry; false (and one line on the standard error output) when it could not be.
bool AddToPracticeLog(std::string_view logPath, const PracticeLogEntry& entry);
