// Drum pads end to end: the real klopf in a tmux pane reads MIDI from a named pipe
// (KLOPF_MIDI_IN) and records a bar from the note-ons written into it in real time, the same
// bar as F9 and F10 typed at the same moments give, whatever else the stream carries; a flood
// of note-ons holds up no key, and what did not sound is one line after the end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_directory.h"
#include "record_bar_steps.h"
#include "tmux_session.h"

namespace {

using e2e::ProgramDirectory;
using e2e::TmuxSession;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kStep = e2e::kSixteenthAtTempo40;
constexpr int kStrokes = 8;

// The notes of the settings that klopf.ini gets here, beside the General MIDI drums.
constexpr std::uint8_t kSettingsBass = 45;
constexpr std::uint8_t kSettingsSnare = 50;

// What goes into the pipe at a moment after the first stroke's (negative: before it).
struct Write {
  std::chrono::milliseconds at;
  Bytes bytes;
};
// Closes the writing end and opens a new one, as a second program that takes over does.
const Bytes kNewWriter = {};

// Eight strokes on the first eight sixteenths, bass drum and snare in turn, each its own
// message: the notes of the settings and the General MIDI ones, on several channels.
std::vector<Write> CleanStrokes() {
  const Bytes notes = {kSettingsBass, kSettingsSnare, 36, 38, 35, 40, kSettingsBass, kSettingsSnare};
  std::vector<Write> writes;
  for (int i = 0; i < kStrokes; ++i) {
    writes.push_back({kStep * i, {static_cast<std::uint8_t>(0x90 + (i * 5) % 16), notes[static_cast<std::size_t>(i)], 100}});
  }
  return writes;
}

// The same strokes in a stream as a kit and a sequencer send it: running status, note-ons of
// velocity 0 between them, clock and active sensing bytes, inside messages too, System
// Exclusive, other channel messages, a message split over two writes (its time is its last
// byte's), and a writer that closes and gives way to another. Before the first stroke only
// messages that are no stroke: they must not start the recording.
std::vector<Write> MessyStrokes() {
  using std::chrono::milliseconds;
  const auto step = [](int i, int plus) { return kStep * i + milliseconds(plus); };
  return {
      {milliseconds(-300), {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7, 0xF8, 0xF8, 0xFE}},
      {milliseconds(-250), {0x89, 0x24, 0x40, 0x99, 0x24, 0x00, 0x99, 0x2A, 0x64, 0xB9, 0x07, 0x64, 0xC9, 0x05, 0xE9, 0x00, 0x40}},
      {step(0, -40), {0x99, 0x24}},
      {step(0, 0), {0xF8, 0x64}},
      {step(1, 0), {0x26, 0x50}},                          // running status
      {step(1, 100), {0x26, 0x00, 0xF8, 0x24, 0x00}},      // note-ons of velocity 0
      {step(2, 0), {kSettingsBass, 0x70}},
      {step(2, 100), {0xF0, 0x01, 0x02, 0x03, 0xF7, 0xFE}},  // ends the running status
      {step(3, 0), {0x9A, kSettingsSnare, 0x40}},
      {step(3, 100), kNewWriter},
      {step(4, 0), {0x90, 0x23, 0x01}},
      {step(4, 100), {0xB0, 0x40, 0x7F, 0x00, 0x00}},      // a controller's running status
      {step(5, 0), {0x95, 0x28, 0x7F}},
      {step(5, 100), {0x85, 0x28, 0x00, 0xF0, 0x7E, 0xF8, 0x7F, 0xF7}},
      {step(6, 0), {0x99, 0x24, 0x64}},
      {step(6, 100), {0x24, 0x00}},
      {step(7, 0), {0x26, 0x64}},
      {step(7, 100), {0xF7, 0xF4, 0x26, 0x00}},
  };
}

class Pipe {
 public:
  explicit Pipe(std::string path) : path_(std::move(path)) { open(); }
  ~Pipe() { close(); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool open() {
    close();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails without a reader
    return fd_ >= 0;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool write(const Bytes& bytes) const {
    return fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// klopf in a pane `columns` wide, its drum pads read from the named pipe "pads" beside it.
class KlopfReadingPads {
 public:
  explicit KlopfReadingPads(const ProgramDirectory& directory, int columns = 100)
      : pipePath_(makePipe(directory.path() + "/pads")),
        tmux_("cd '" + directory.path() + "' && ./klopf", columns, 30, "KLOPF_AUDIO=null KLOPF_MIDI_IN='" + pipePath_ + "'") {}

  TmuxSession& tmux() { return tmux_; }
  // The pipe's writing end, opened at the first call (once klopf reads it: its desktop is up).
  Pipe& pipe() {
    if (!pipe_) pipe_ = std::make_unique<Pipe>(pipePath_);
    return *pipe_;
  }

 private:
  static std::string makePipe(const std::string& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
  }

  std::string pipePath_;
  TmuxSession tmux_;
  std::unique_ptr<Pipe> pipe_;
};

// Alt-X, Return at the closing notice, and the end.
void Quit(TmuxSession& tmux) {
  tmux.sendKeys({"M-x"});
  ASSERT_TRUE(tmux.waitFor("Return drücken")) << tmux.capture();
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("[exit 0]")) << tmux.capture();
}

using Strokes = std::function<void(TmuxSession&, Pipe&, Clock::time_point)>;

void TypeKeys(TmuxSession& tmux, Pipe&, Clock::time_point start) { e2e::TypeEightStrokes(tmux, start); }

Strokes WriteIntoThePipe(std::vector<Write> writes) {
  return [writes](TmuxSession&, Pipe& pipe, Clock::time_point start) {
    for (const Write& w : writes) {
      std::this_thread::sleep_until(start + w.at);
      if (w.bytes.empty()) {
        EXPECT_TRUE(pipe.open()) << "a new writer";
      } else {
        EXPECT_TRUE(pipe.write(w.bytes));
      }
    }
  };
}

struct RecordCase {
  const char* name;
  Strokes strokes;
};

class DrumPadsTest : public ::testing::TestWithParam<RecordCase> {};

// Records a bar of 16 sixteenths at tempo 40 from the strokes and saves it as "055".
TEST_P(DrumPadsTest, RecordTheBarOfTheStrokes) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  {
    std::ifstream in(directory.path() + "/klopf.ini", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"M_SNARE=38", "M_SNARE=50"}, {"M_BD=35", "M_BD=45"}}) {
      settings.replace(settings.find(from), from.size(), to);
    }
    std::ofstream(directory.path() + "/klopf.ini", std::ios::binary | std::ios::trunc) << settings;
  }
  KlopfReadingPads klopf(directory);
  TmuxSession& tmux = klopf.tmux();
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  Pipe& pipe = klopf.pipe();

  std::string bars;
  ASSERT_NO_FATAL_FAILURE(e2e::RecordBar055AtTempo40(
      tmux, directory.path(), [&](Clock::time_point start) { GetParam().strokes(tmux, pipe, start); }, bars));
  EXPECT_NE(bars.find(e2e::kEightStrokesBar), std::string::npos) << bars;
  Quit(tmux);
}

INSTANTIATE_TEST_SUITE_P(Strokes, DrumPadsTest,
                         ::testing::Values(RecordCase{"FunctionKeys", TypeKeys},
                                           RecordCase{"NoteOns", WriteIntoThePipe(CleanStrokes())},
                                           RecordCase{"NoteOnsInABusyStream", WriteIntoThePipe(MessyStrokes())}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten thousand note-ons at once, far more than the drums can sound: Alt-X is read behind the
// few that wait, and the end tells how many hits were not taken.
TEST(DrumPadsTest, AFloodOfNoteOnsHoldsUpNoKeyAndTheEndCountsTheHitsNotTaken) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  KlopfReadingPads klopf(directory, 140);  // the line at the end in one row
  TmuxSession& tmux = klopf.tmux();
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  constexpr int kHits = 10000;
  Bytes flood;
  for (int i = 0; i < kHits; ++i) flood.insert(flood.end(), {0x99, static_cast<std::uint8_t>(i % 2 == 0 ? 36 : 38), 100});
  ASSERT_TRUE(klopf.pipe().write(flood));
  ASSERT_NO_FATAL_FAILURE(Quit(tmux));
  // A slow build may quit before the input has read the whole flood: the count is of those read.
  EXPECT_TRUE(tmux.waitFor(" hits not taken in time (")) << tmux.capture();
}

// A setting that cannot be opened is one line naming it, and the program runs without it.
TEST(DrumPadsTest, AnInputThatCannotBeOpenedIsOneLineAndTheProgramRuns) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30,
                   "KLOPF_AUDIO=null KLOPF_MIDI_IN=/nonexistent/pads");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  ASSERT_NO_FATAL_FAILURE(Quit(tmux));
  EXPECT_TRUE(tmux.waitFor("klopf: MIDI input KLOPF_MIDI_IN=\"/nonexistent/pads\" cannot be opened")) << tmux.capture();
}

}  // namespace
