// The MIDI clock on the host's side: a master's messages planned from the steps, a master's
// stream measured whatever it holds, and the clock output into a named pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/midi/midi_clock_output.h"
#include "host/midi/midi_clock_reader.h"
#include "host/midi/midi_clock_schedule.h"
#include "support/temp_path.h"

namespace {

using host::MidiClockPlan;
using Kind = MidiClockPlan::Kind;
using Bytes = std::vector<std::uint8_t>;

struct Timed {
  std::int64_t at;
  Bytes bytes;
  bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Timed& m) {
  out << m.at << ":";
  for (std::uint8_t b : m.bytes) out << " " << std::hex << static_cast<int>(b) << std::dec;
  return out;
}

std::vector<Timed> Clocks(std::int64_t from, std::int64_t spacing, int count) {
  std::vector<Timed> clocks;
  for (int i = 0; i < count; ++i) clocks.push_back({from + i * spacing, {0xF8}});
  return clocks;
}

// Timed bytes: a master's messages as planned, or a stream's pieces as they arrive.
std::vector<Timed> Join(std::initializer_list<std::vector<Timed>> parts) {
  std::vector<Timed> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(MidiClockScheduleTest, PlansBecomeTheMastersMessagesInTimeOrder) {
  struct Case {
    const char* what;
    std::vector<MidiClockPlan> plans;
    std::vector<Timed> messages;
  };
  const std::vector<Case> cases = {
      {"a start: the pointer at 0, Start, then the run's first step: its clocks and the next step's first",
       {{Kind::Start, 1000}, {Kind::Step, 1000, 100, 0, true}},
       Join({{{1000, {0xF2, 0, 0}}, {1000, {0xFA}}}, Clocks(1000, 100, 7)})},
      {"a stop within a step drops the clocks from its moment on",
       {{Kind::Step, 0, 100, 0, true}, {Kind::Stop, 250}},
       Join({Clocks(0, 100, 3), {{250, {0xFC}}}})},
      {"a resume gives the sixteenth it goes on at, 14 bits, low seven first",
       {{Kind::Resume, 50, 0, 200}, {Kind::Step, 50, 10, 0, true}},
       Join({{{50, {0xF2, 0x48, 0x01}}, {50, {0xFB}}}, Clocks(50, 10, 7)})},
      {"a later step plans the clocks after its first, which the step before planned",
       {{Kind::Step, 0, 100, 0, true}, {Kind::Step, 600, 50}},
       Join({Clocks(0, 100, 7), Clocks(650, 50, 6)})},
      {"a start after the count-in's steps goes before the clock of its moment",
       {{Kind::Step, 0, 100, 0, true}, {Kind::Start, 600}, {Kind::Step, 600, 100}},
       Join({Clocks(0, 100, 6), {{600, {0xF2, 0, 0}}, {600, {0xFA}}}, Clocks(600, 100, 7)})},
      {"a pointer beyond 14 bits goes round",
       {{Kind::Resume, 0, 0, 16384 + 5}},
       {{0, {0xF2, 0x05, 0x00}}, {0, {0xFB}}}},
      {"a step that begins before the last one's clocks are out takes them to its start",
       {{Kind::Step, 0, 100, 0, true}, {Kind::Step, 300, 10}},
       Join({Clocks(0, 100, 3), Clocks(300, 0, 4), Clocks(310, 10, 6)})},
      {"a stop at the step's end leaves its six and drops the next step's first",
       {{Kind::Step, 0, 100, 0, true}, {Kind::Stop, 600}},
       Join({Clocks(0, 100, 6), {{600, {0xFC}}}})},
  };
  for (const Case& c : cases) {
    host::MidiClockSchedule schedule;
    for (const MidiClockPlan& plan : c.plans) schedule.add(plan);
    std::vector<Timed> out;
    host::TimedMidiMessage message;
    while (schedule.take(LLONG_MAX, message)) out.push_back({message.at, Bytes(message.bytes, message.bytes + message.count)});
    EXPECT_EQ(out, c.messages) << c.what;
    EXPECT_TRUE(schedule.empty()) << c.what;
  }
}

struct Heard {
  host::MidiClockReader::Transport command;
  std::int64_t at;
  bool operator==(const Heard&) const = default;
};

std::vector<Heard> Feed(host::MidiClockReader& reader, const std::vector<Timed>& pieces) {
  std::vector<Heard> heard;
  for (const Timed& piece : pieces) {
    reader.feed(piece.bytes.data(), piece.bytes.size(), piece.at,
                [&](host::MidiClockReader::Transport command, std::int64_t at) { heard.push_back({command, at}); });
  }
  return heard;
}

constexpr std::int64_t kMs = 1'000'000;

TEST(MidiClockReaderTest, OddStreamsGiveTheirTransportAndAMeasureThatHolds) {
  using T = host::MidiClockReader::Transport;
  struct Case {
    const char* what;
    std::vector<Timed> stream;
    std::vector<Heard> heard;
    std::uint64_t clocks;
    double spacing;  // ms
  };
  const std::vector<Case> cases = {
      {"a clock without Start: measured, nothing started", Clocks(0, 25 * kMs, 48), {}, 48, 25},
      {"Start twice before the downbeat: one start, at the first clock after it",
       Join({{{0, {0xFA}}, {5 * kMs, {0xFA}}}, Clocks(10 * kMs, 20 * kMs, 3)}),
       {{T::Start, 10 * kMs}}, 3, 20},
      {"Start while one plays: a new start at the next clock",
       Join({Clocks(0, 20 * kMs, 3), {{45 * kMs, {0xFA}}}, Clocks(60 * kMs, 20 * kMs, 2)}),
       {{T::Start, 60 * kMs}}, 5, 20},
      {"Continue, then Start before the downbeat: Start",
       {{0, {0xFB, 0xFA}}, {20 * kMs, {0xF8}}}, {{T::Start, 20 * kMs}}, 1, 0},
      {"Stop at once, and a start it cuts short never comes",
       Join({{{0, {0xFA, 0xFC}}}, Clocks(20 * kMs, 20 * kMs, 2)}), {{T::Stop, 0}}, 2, 20},
      {"running status around real-time bytes: the clocks count, the notes do not start anything",
       {{0, {0x99, 0x24, 0xF8, 0x64, 0x26}}, {20 * kMs, {0xF8, 0x50, 0xB9, 0x07, 0xF8}}, {40 * kMs, {0x64, 0xFE, 0xFF}}},
       {}, 3, 10},
      {"real-time bytes inside System Exclusive and a song position pointer",
       {{0, {0xF0, 0x7E, 0xFB, 0x01, 0xF7, 0xF2, 0x10, 0x00}}, {30 * kMs, {0xF8}}}, {{T::Continue, 30 * kMs}}, 1, 0},
      {"two seconds without a clock: measured anew",
       Join({Clocks(0, 40 * kMs, 10), Clocks(5000 * kMs, 10 * kMs, 5)}), {}, 15, 10},
  };
  for (const Case& c : cases) {
    host::MidiClockReader reader;
    EXPECT_EQ(Feed(reader, c.stream), c.heard) << c.what;
    EXPECT_EQ(reader.measure().clocks, c.clocks) << c.what;
    EXPECT_NEAR(reader.measure().spacing / kMs, c.spacing, 1e-6) << c.what;
  }
}

// A flood: a quarter of a million clocks in one read take no longer than their bytes, and
// give no spacing a tempo could come from.
TEST(MidiClockReaderTest, AFloodOfClocksAtOneMomentGivesNoSpacing) {
  host::MidiClockReader reader;
  const Bytes flood(250'000, 0xF8);
  const auto heard = Feed(reader, {{1000, flood}});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(reader.measure().clocks, flood.size());
  EXPECT_EQ(reader.measure().spacing, 0.0);
}

double TempoOf(double spacingNanos) { return 60e9 / (24 * spacingNanos); }

// 100 BPM, then 137.5: two quarter notes after the change the smoothed measure stands within
// 0.5 of it, with the arrivals jittering by up to 0.3 ms.
TEST(MidiClockReaderTest, TheTempoFollowsAChangeWithinTwoQuarterNotes) {
  host::MidiClockReader reader;
  std::int64_t at = 0;
  unsigned jitter = 12345;
  const auto play = [&](double tempo, int clocks) {
    const double spacing = 60e9 / (24 * tempo);
    for (int i = 0; i < clocks; ++i) {
      jitter = jitter * 1103515245u + 12345u;
      const std::int64_t wobble = static_cast<std::int64_t>((jitter >> 16) % 600'001) - 300'000;
      const std::uint8_t clock = 0xF8;
      reader.feed(&clock, 1, at + wobble, {});
      at += static_cast<std::int64_t>(spacing);
    }
  };
  play(100, 96);
  EXPECT_NEAR(TempoOf(reader.measure().smoothedSpacing), 100.0, 0.5);
  play(137.5, 48);
  EXPECT_NEAR(TempoOf(reader.measure().smoothedSpacing), 137.5, 0.5);
  EXPECT_NEAR(TempoOf(reader.measure().spacing), 137.5, 0.5);
}

class ClockPipe {
 public:
  ClockPipe() : path_(testing_support::uniqueTempPath("klopf_clock_pipe")) { mkfifo(path_.c_str(), 0600); }
  ~ClockPipe() {
    if (reader_ >= 0) close(reader_);
    unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void openReader() { reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  void closeReader() {
    close(reader_);
    reader_ = -1;
  }
  // What has come, waiting (up to a generous timeout) until its last byte is `last`.
  Bytes readUntil(std::uint8_t last) {
    Bytes got;
    for (int i = 0; i < 500 && (got.empty() || got.back() != last); ++i) {
      std::uint8_t buffer[256];
      const ssize_t n = read(reader_, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }

 private:
  std::string path_;
  int reader_ = -1;
};

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Start, a step and a half, Stop: what a receiver on the pipe reads, the same from the sender
// thread (the plans a little ahead, as playback posts them) as from the output that writes at once.
TEST(MidiClockOutputTest, ANamedPipeReadsTheMastersBytesInOrder) {
  const Bytes expected = {0xF2, 0, 0, 0xFA, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xFC};
  for (const bool immediate : {true, false}) {
    ClockPipe pipe;
    pipe.openReader();
    std::string error;
    auto output = host::openMidiClockOutput(pipe.path(), immediate, error);
    ASSERT_NE(output, nullptr) << error;
    const std::int64_t t = SteadyNanos() + 20 * kMs;
    output->post({Kind::Start, t});
    output->post({Kind::Step, t, 2 * kMs, 0, true});
    output->post({Kind::Step, t + 12 * kMs, 2 * kMs});
    output->post({Kind::Stop, t + 12 * kMs + 5 * kMs});
    EXPECT_EQ(pipe.readUntil(0xFC), expected) << (immediate ? "immediate" : "sender thread");
    output.reset();
  }
}

// A pipe that nobody reads yet is no failure: what comes before its reader is lost, what comes
// after reaches it; a reader that leaves does not end the program (no SIGPIPE).
TEST(MidiClockOutputTest, APipeTakesItsReaderWhenItComes) {
  ClockPipe pipe;
  std::string error;
  auto output = host::openMidiClockOutput(pipe.path(), true, error);
  ASSERT_NE(output, nullptr) << error;
  output->post({Kind::Start, 0});
  output->post({Kind::Stop, 1});
  pipe.openReader();
  output->post({Kind::Resume, 2, 0, 3});
  output->post({Kind::Stop, 3});
  EXPECT_EQ(pipe.readUntil(0xFC), (Bytes{0xF2, 3, 0, 0xFB, 0xFC}));
  pipe.closeReader();
  output->post({Kind::Start, 4});
  output->post({Kind::Stop, 5});
  output.reset();  // the bytes went to a pipe without a reader: the process is still here
  SUCCEED();
}

TEST(MidiClockOutputTest, ASettingThatCannotBeOpenedSaysWhy) {
  const std::string regularFile = testing_support::uniqueTempPath("klopf_clock_regular");
  std::ofstream(regularFile) << "not a device";
  setenv("JACK_DEFAULT_SERVER", "klopf-test-no-such-server", 1);
  struct Case {
    std::string setting;
    std::string error;  // "": no output and no error
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"none", ""},
      {"/nonexistent/clock", "No such file or directory"},
      {regularFile, "neither a MIDI device nor a named pipe"},
      {"jack", "no JACK server running"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(host::openMidiClockOutput(c.setting, false, error), nullptr) << c.setting;
    // A loaded machine may take longer than the JACK opener waits for the answer that no server runs.
    if (c.setting == "jack" && error == "the JACK server does not answer") continue;
    EXPECT_EQ(error, c.error) << c.setting;
  }
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
    std::string error;
    EXPECT_EQ(host::openMidiClockOutput("alsa", false, error), nullptr);
    EXPECT_EQ(error, "no ALSA sequencer");
  }
  unsetenv("JACK_DEFAULT_SERVER");
  std::remove(regularFile.c_str());
}

}  // namespace
