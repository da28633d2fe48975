// MIDI inputs: what each setting opens, and a named pipe read as a kit's port is, its bytes in
// order with the time they arrived, across writers that come and go.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/midi/midi_input.h"
#include "host/realtime/monotonic_clock.h"
#include "support/temp_path.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool HaveAlsaSequencer() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

// A terminal's keys are the program's: one as the input (the program's own, any other) would
// take them from it.
struct PseudoTerminal {
  int controller = -1;
  int terminal = -1;
  char name[256] = {};
  PseudoTerminal() { openpty(&controller, &terminal, name, nullptr, nullptr); }
  ~PseudoTerminal() {
    close(terminal);
    close(controller);
  }
};

TEST(MidiInputTest, ASettingThatCannotBeOpenedIsOneLineNamingIt) {
  const std::string regularFile = testing_support::uniqueTempPath("klopf_midi_in_regular");
  std::ofstream(regularFile) << "not a device";
  const PseudoTerminal terminal;
  ASSERT_GE(terminal.terminal, 0);
  const std::string terminalPath = terminal.name;
  struct Case {
    std::string setting;
    std::string line;  // "": no input and no message
  };
  std::vector<Case> cases = {
      {"", ""},
      {"none", ""},
      {"/nonexistent/pads", "klopf: MIDI input KLOPF_MIDI_IN=\"/nonexistent/pads\" cannot be opened (No such file or directory); going on without it\n"},
      {regularFile, "klopf: MIDI input KLOPF_MIDI_IN=\"" + regularFile + "\" cannot be opened (neither a MIDI device nor a named pipe); going on without it\n"},
      {"jack", "klopf: MIDI input KLOPF_MIDI_IN=\"jack\" cannot be opened (no JACK server running); going on without it\n"},
      {terminalPath, "klopf: MIDI input KLOPF_MIDI_IN=\"" + terminalPath + "\" cannot be opened (a terminal, not a MIDI device); going on without it\n"},
  };
  if (!HaveAlsaSequencer()) {
    cases.push_back({"alsa", "klopf: MIDI input KLOPF_MIDI_IN=\"alsa\" cannot be opened (no ALSA sequencer); going on without it\n"});
    cases.push_back({"alsa:20:0", "klopf: MIDI input KLOPF_MIDI_IN=\"alsa:20:0\" cannot be opened (no ALSA sequencer); going on without it\n"});
  }
  setenv("JACK_DEFAULT_SERVER", "klopf-test-no-such-server", 1);
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    auto input = host::makeMidiInput(c.setting, [](const std::uint8_t*, std::size_t, std::int64_t) {});
    const std::string said = testing::internal::GetCapturedStderr();
    // On a loaded machine libjack may take longer to find no server than the opener waits.
    const std::string jackLate =
        "klopf: MIDI input KLOPF_MIDI_IN=\"jack\" cannot be opened (the JACK server does not answer); going on without it\n";
    if (!(c.setting == "jack" && said == jackLate)) {
      EXPECT_EQ(said, c.line) << c.setting;
    }
    EXPECT_EQ(input, nullptr) << c.setting;
  }
  unsetenv("JACK_DEFAULT_SERVER");
  std::remove(regularFile.c_str());
}

// Without a sequencer on this machine (no /dev/snd/seq) there is nothing to connect to.
TEST(MidiInputTest, TheAlsaSequencerGivesAnInputPort) {
  if (!HaveAlsaSequencer()) GTEST_SKIP() << "no ALSA sequencer here";
  testing::internal::CaptureStderr();
  auto input = host::makeMidiInput("alsa", [](const std::uint8_t*, std::size_t, std::int64_t) {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(input, nullptr);
}

// A character device stands for a raw MIDI port (there is none here): one that ends, as an
// unplugged kit's does, is one line, and the reading stops instead of waking again and again.
TEST(MidiInputTest, ADeviceThatEndsIsOneLineAndTheReadingStops) {
  testing::internal::CaptureStderr();
  auto input = host::makeMidiInput("/dev/null", [](const std::uint8_t*, std::size_t, std::int64_t) {});
  ASSERT_NE(input, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time enough to find the end
  input.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "klopf: MIDI input /dev/null: the device has ended; no longer read\n");
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs `work` in a child process: whether it ended, and ended well, within `limit`. A child that
// hangs is ended by this watchdog, so the test fails instead of hanging with it.
bool EndsWithin(std::chrono::seconds limit, const std::function<void()>& work) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    work();
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A device that always has bytes (/dev/zero) keeps the reading thread busy: it still looks at its
// stop, and the input goes when it is destroyed.
TEST(MidiInputTest, AnInputThatNeverRunsDryStopsWhenDestroyed) {
  EXPECT_TRUE(EndsWithin(std::chrono::seconds(30), [] {
    std::atomic<std::size_t> read{0};
    auto input = host::makeMidiInput("/dev/zero", [&read](const std::uint8_t*, std::size_t count, std::int64_t) {
      read.fetch_add(count);
    });
    if (input == nullptr) _exit(2);
    while (read.load() < 64 * 1024) std::this_thread::yield();  // deep in the flood
    input.reset();
  })) << "the input from /dev/zero did not stop";
}

// Read at the thread's real-time priority without a pause, a flood would keep a processor from
// every other thread of the program.
TEST(MidiInputTest, AFloodCostsLittleProcessorTime) {
  EXPECT_TRUE(EndsWithin(std::chrono::seconds(30), [] {
    auto input = host::makeMidiInput("/dev/zero", [](const std::uint8_t*, std::size_t, std::int64_t) {});
    if (input == nullptr) _exit(2);
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (ProcessCpuSeconds() - before > 0.1) _exit(3);  // a busy loop would take all of the 0.3 s
    input.reset();
  }));
}

// What the input has handed on so far, with the arrival time of each byte.
class Received {
 public:
  host::MidiBytesHandler handler() {
    return [this](const std::uint8_t* bytes, std::size_t count, std::int64_t at) {
      std::lock_guard<std::mutex> guard(mutex_);
      for (std::size_t i = 0; i < count; ++i) {
        bytes_.push_back(bytes[i]);
        times_.push_back(at);
      }
      changed_.notify_all();
    };
  }
  // Waits until `count` bytes have come (or a second has passed); the bytes so far.
  Bytes waitFor(std::size_t count) {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait_for(guard, std::chrono::seconds(1), [&] { return bytes_.size() >= count; });
    return bytes_;
  }
  std::int64_t timeOf(std::size_t index) {
    std::lock_guard<std::mutex> guard(mutex_);
    return times_.at(index);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Bytes bytes_;
  std::vector<std::int64_t> times_;
};

class NamedPipeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }
  void TearDown() override { unlink(path_.c_str()); }

  int openWriter() const { return open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); }

  const std::string path_ = testing_support::uniqueTempPath("klopf_midi_in_pipe");
};

TEST_F(NamedPipeTest, BytesComeInOrderStampedWithTheirArrivalAcrossWriters) {
  Received received;
  auto input = host::makeMidiInput(path_, received.handler());
  ASSERT_NE(input, nullptr);
  const Bytes first = {0x99, 0x24, 0x64, 0xF8};
  const Bytes second = {0x26, 0x50};
  int writer = openWriter();
  ASSERT_GE(writer, 0) << "the input reads the pipe";
  const std::int64_t before = host::monotonicNanos();
  ASSERT_EQ(write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  EXPECT_EQ(received.waitFor(first.size()), first);
  const std::int64_t after = host::monotonicNanos();
  EXPECT_GE(received.timeOf(0), before);
  EXPECT_LE(received.timeOf(0), after);

  close(writer);  // the writer goes; the next one, a while later, is read as the first was
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  writer = openWriter();
  ASSERT_GE(writer, 0);
  const std::int64_t later = host::monotonicNanos();
  ASSERT_EQ(write(writer, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  Bytes all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(received.waitFor(all.size()), all);
  EXPECT_GE(received.timeOf(first.size()), later);
  close(writer);
}

// A pipe whose writer has closed is no end of the stream that the input would wake for again
// and again: it sleeps until the next writer comes.
TEST_F(NamedPipeTest, APipeWithoutWriterCostsNoProcessorTime) {
  Received received;
  auto input = host::makeMidiInput(path_, received.handler());
  ASSERT_NE(input, nullptr);
  const int writer = openWriter();
  ASSERT_GE(writer, 0);
  close(writer);
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(ProcessCpuSeconds() - before, 0.1);  // a busy loop would take all of the 0.3 s
}

}  // namespace
