// The MIDI clock on a real-time PC, end to end through named pipes: a master's bytes written
// into KLOPF_MIDI_CLOCK_IN become its measure and its keys, also when the drum pads read the
// same pipe (their notes still keys of their own); and the program's plans reach
// KLOPF_MIDI_CLOCK_OUT's pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "dos/midi_clock.h"
#include "dos/midi_keys.h"
#include "support/quiet_machine.h"
#include "support/temp_path.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr pc::MidiClockKeys kKeys{0xF000, 0xF100, 0xF200};
constexpr std::uint16_t kBassKey = 0x4300;

class Fifo {
 public:
  explicit Fifo(const std::string& name) : path_(testing_support::uniqueTempPath(name)) { mkfifo(path_.c_str(), 0600); }
  ~Fifo() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class MidiClockLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::UseQuietMachine(pc::ClockMode::Real); }
  void TearDown() override {
    dos::StopMidiClock();
    dos::StopMidiKeys();
    for (const char* name : {"KLOPF_MIDI_IN", "KLOPF_MIDI_CLOCK_IN", "KLOPF_MIDI_CLOCK_OUT"}) unsetenv(name);
    devices::UseMachine(nullptr);
  }

  // Writes into the pipe the link reads and waits (generously) until `keys` keys were typed.
  std::vector<std::uint16_t> writeAndTake(const std::string& path, const std::vector<Bytes>& writes, std::size_t keys) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    for (const Bytes& bytes : writes) {
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
    std::vector<std::uint16_t> typed;
    pc::Keyboard& keyboard = *devices::TheMachine().find<pc::Keyboard>();
    for (int i = 0; i < 500 && typed.size() < keys; ++i) {
      if (auto key = keyboard.pop()) typed.push_back(*key);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return typed;
  }
};

// Start waits for the master's next clock; Stop comes at once; the clocks are measured.
TEST_F(MidiClockLinkTest, AMastersBytesInAPipeBecomeItsKeysAndItsMeasure) {
  Fifo pipe("klopf_clock_in");
  setenv("KLOPF_MIDI_CLOCK_IN", pipe.path().c_str(), 1);
  dos::StartMidiClock(kKeys);
  EXPECT_EQ(dos::IncomingMidiClock(), std::nullopt);
  const auto typed = writeAndTake(pipe.path(), {{0xFA}, {0xF8}, {0xF8}, {0xF8}, {0xFC}, {0xFB}, {0xF8}}, 3);
  EXPECT_EQ(typed, (std::vector<std::uint16_t>{kKeys.start, kKeys.stop, kKeys.goOn}));
  const auto measure = dos::IncomingMidiClock();
  ASSERT_TRUE(measure.has_value());
  EXPECT_EQ(measure->clocks, 4u);
  EXPECT_GT(measure->spacing, 0);
}

// One pipe for the pads and the clock: it is opened once, the pads type their note and the
// clock its Start, each from the same bytes.
TEST_F(MidiClockLinkTest, ThePadsAndTheClockShareOneInput) {
  Fifo pipe("klopf_pads_and_clock");
  setenv("KLOPF_MIDI_IN", pipe.path().c_str(), 1);
  setenv("KLOPF_MIDI_CLOCK_IN", pipe.path().c_str(), 1);
  pc::MidiNoteKeys notes{};
  notes[36] = kBassKey;
  ASSERT_TRUE(dos::StartMidiKeys(notes));
  testing::internal::CaptureStderr();
  dos::StartMidiClock(kKeys);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  auto typed = writeAndTake(pipe.path(), {{0xFA, 0x99, 36}, {0xF8, 100}}, 2);
  std::sort(typed.begin(), typed.end());  // both came with the second write
  EXPECT_EQ(typed, (std::vector<std::uint16_t>{kBassKey, kKeys.start}));
}

// The program's plans, timed on the emulated clock, reach the output's pipe; a setting that
// cannot be opened is one line, and nothing else changes.
TEST_F(MidiClockLinkTest, ThePlansReachTheOutputsPipe) {
  Fifo pipe("klopf_clock_out");
  const int reader = open(pipe.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  setenv("KLOPF_MIDI_CLOCK_OUT", pipe.path().c_str(), 1);
  dos::StartMidiClock(kKeys);
  ASSERT_TRUE(dos::MidiClockGoesOut());
  const std::int64_t now = dos::MidiClockNow();
  dos::PostMidiClock({host::MidiClockPlan::Kind::Start, now});
  dos::PostMidiClock({host::MidiClockPlan::Kind::Step, now, 1'000'000, 0, true});
  dos::PostMidiClock({host::MidiClockPlan::Kind::Stop, now + 10'000'000});
  dos::StopMidiClock();  // what is planned goes out first
  Bytes got(64);
  const ssize_t n = read(reader, got.data(), got.size());
  close(reader);
  got.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  EXPECT_EQ(got, (Bytes{0xF2, 0, 0, 0xFA, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xFC}));

  setenv("KLOPF_MIDI_CLOCK_OUT", "/nonexistent/clock", 1);
  testing::internal::CaptureStderr();
  dos::StartMidiClock(kKeys);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "klopf: MIDI clock output KLOPF_MIDI_CLOCK_OUT=\"/nonexistent/clock\" cannot be opened (No such file or "
            "directory); going on without it\n");
  EXPECT_FALSE(dos::MidiClockGoesOut());
}

}  // namespace
