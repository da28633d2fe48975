#pragma once
// What the tests of the program's folders share: a scratch directory, whole-file reading and
// writing, the messages the program reports, and a machine with its port trace.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/bar_definition.h"
#include "common/user_messages.h"
#include "devices/device_access.h"

namespace program_test {

// A fresh directory, removed with everything in it when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klopf-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Lines joined with CR LF, the last one ended too.
inline std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// `count` (at most 24,336) different bar numbers of a digit and two letters, "1AA", "1AB" ...,
// in ascending byte order, for bar files far larger than the shipped ones.
inline std::vector<std::string> ManyBarNumbers(int count) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int n = static_cast<int>(letters.size());
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) {
    numbers.push_back({static_cast<char>('1' + i / (n * n)), letters[static_cast<std::size_t>(i / n % n)],
                       letters[static_cast<std::size_t>(i % n)]});
  }
  return numbers;
}

// Makes BarDefinition bar "014" of `steps` steps, each with these probabilities and hi-hat mark.
inline void SetBar(int steps, std::uint8_t snare, std::uint8_t bass, char hiHat) {
  BarDefinition = BarRecord{};
  BarDefinition.BarNumber = "014";
  BarDefinition.LastStep = static_cast<std::int16_t>(steps - 1);
  BarDefinition.SnareProbability.fill(snare);
  BarDefinition.BassProbability.fill(bass);
  BarDefinition.HiHatMarks.fill(hiHat);
}

// Collects the texts of the message boxes while it lives and answers questions with `answer`.
class MessageLog {
 public:
  explicit MessageLog(bool answer = true) {
    SetMessageReporter([this](MessageKind, std::string_view text) { texts.emplace_back(text); });
    SetYesNoQuestion([this, answer](std::string_view text) {
      questions.emplace_back(text);
      return answer;
    });
  }
  ~MessageLog() {
    SetMessageReporter(nullptr);
    SetYesNoQuestion(nullptr);
  }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  std::vector<std::string> texts;
  std::vector<std::string> questions;
};

// One traced port access or interrupt: "188.000000 out 0388 bd".
struct TraceEntry {
  double ms = 0;
  std::string kind;  // "out", "in", "int"
  unsigned port = 0;  // the vector for "int"
  unsigned value = 0;
};

// A machine switched on for the test (virtual time unless told), its port trace in a scratch file.
class TracedMachine {
 public:
  explicit TracedMachine(const std::string& audio = "null", pc::ClockMode clock = pc::ClockMode::Virtual)
      : tracePath_(dir_.file("trace.txt")) {
    pc::MachineConfig config;
    config.clock = clock;
    config.audio = audio;
    config.tracePath = tracePath_;
    devices::UseMachine(std::make_unique<pc::Machine>(config));
  }
  ~TracedMachine() { devices::UseMachine(nullptr); }
  TracedMachine(const TracedMachine&) = delete;
  TracedMachine& operator=(const TracedMachine&) = delete;

  // Switches the machine off and gives what it traced.
  std::vector<TraceEntry> finish() {
    devices::UseMachine(nullptr);
    std::vector<TraceEntry> entries;
    std::ifstream in(tracePath_);
    std::string line;
    while (std::getline(in, line)) {
      TraceEntry entry;
      char kind[8] = {};
      if (std::sscanf(line.c_str(), "%lf %7s %x", &entry.ms, kind, &entry.port) < 3) continue;
      entry.kind = kind;
      if (entry.kind == "int") {
        entries.push_back(entry);
        continue;
      }
      if (std::sscanf(line.c_str(), "%*f %*s %x %x", &entry.port, &entry.value) == 2) entries.push_back(entry);
    }
    return entries;
  }

 private:
  ScratchDir dir_;
  std::string tracePath_;
};

// The values written to `port`, with their times.
inline std::vector<TraceEntry> WritesTo(const std::vector<TraceEntry>& trace, unsigned port) {
  std::vector<TraceEntry> writes;
  for (const TraceEntry& e : trace) {
    if (e.kind == "out" && e.port == port) writes.push_back(e);
  }
  return writes;
}

// The FM register writes: each select of 0x388 paired with the next data write to 0x389.
struct FmRegisterWrite {
  double ms;
  unsigned reg;
  unsigned value;
};
inline std::vector<FmRegisterWrite> FmWrites(const std::vector<TraceEntry>& trace) {
  std::vector<FmRegisterWrite> writes;
  int selected = -1;
  double selectedAt = 0;
  for (const TraceEntry& e : trace) {
    if (e.kind != "out") continue;
    if (e.port == 0x388) {
      selected = static_cast<int>(e.value);
      selectedAt = e.ms;
    } else if (e.port == 0x389 && selected >= 0) {
      writes.push_back({selectedAt, static_cast<unsigned>(selected), e.value});
    }
  }
  return writes;
}

}  // namespace program_test
