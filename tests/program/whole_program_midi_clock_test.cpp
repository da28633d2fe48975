// The MIDI clock of the whole program, in virtual time: a named pipe as KLOPF_MIDI_CLOCK_OUT
// reads the master's bytes as F2, Alt-P, Esc, the count-in and a song's end make them; and a
// master's Start, Continue and Stop, typed as the clock input types them, start playback at
// step 0 without a count-in, stop it and go on where it stood.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/playback_state.h"
#include "playback/midi_clock_playback.h"
#include "songs/song_file.h"
#include "songs/song_table.h"
#include "support/temp_path.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr double kStepMs = kStepMsAtTempo80;
constexpr double kStartMs = kDesktopUpMs;
constexpr int kClocksPerStep = 6;
constexpr std::uint16_t kKeyAltY = 0x1500;  // Song spielen

// 40 ms into step `step` of a run started at `startMs`, while the step's stroke sounds.
double during(int step, double startMs = kStartMs) { return startMs + 3 + step * kStepMs + 40; }

// The reading end of the clock's pipe, open before the program starts.
class ClockListener {
 public:
  explicit ClockListener(WholeProgram& program) : path_(testing_support::uniqueTempPath("klopf_clock_out")) {
    mkfifo(path_.c_str(), 0600);
    fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    program.setEnvironment("KLOPF_MIDI_CLOCK_OUT", path_);
  }
  ~ClockListener() {
    close(fd_);
    unlink(path_.c_str());
  }

  // What came, as words: "start", "continue", "stop", "at N" for a song position pointer,
  // "Nc" for a run of N clocks.
  std::vector<std::string> heard() const {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::vector<std::string> words;
    int clocks = 0;
    const auto endClocks = [&] {
      if (clocks > 0) words.push_back(std::to_string(clocks) + "c");
      clocks = 0;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == 0xF8) {
        ++clocks;
        continue;
      }
      endClocks();
      if (bytes[i] == 0xFA) words.push_back("start");
      else if (bytes[i] == 0xFB) words.push_back("continue");
      else if (bytes[i] == 0xFC) words.push_back("stop");
      else if (bytes[i] == 0xF2 && i + 2 < bytes.size()) {
        words.push_back("at " + std::to_string(bytes[i + 1] | (bytes[i + 2] << 7)));
        i += 2;
      } else {
        words.push_back("byte " + std::to_string(bytes[i]));
      }
    }
    endClocks();
    return words;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

int ClocksIn(const std::string& word) { return std::stoi(word.substr(0, word.size() - 1)); }

class WholeProgramMidiClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 99), std::string(16, ' ')));
  }
  WholeProgram program;
  ClockListener listener{program};
};

// Alt-P stops the clock in the step that was playing (its clocks from the key's moment on are
// dropped) and goes on with the pointer at the step it resumes with; Esc stops it.
TEST_F(WholeProgramMidiClockTest, F2AltPAndEscGiveStartStopContinueAndStop) {
  const double pauseMs = during(5);
  const double resumeMs = pauseMs + 1000;
  const double escMs = during(4, resumeMs);
  program.type({{kStartMs, kKeyF2}, {pauseMs, kKeyAltP}, {resumeMs, kKeyAltP}, {escMs, kKeyEsc},
                {escMs + 500, kKeyAltX}, {escMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const auto words = listener.heard();
  ASSERT_EQ(words.size(), 8u) << ::testing::PrintToString(words);
  EXPECT_EQ(words[0], "at 0");
  EXPECT_EQ(words[1], "start");
  const int first = ClocksIn(words[2]);
  EXPECT_NE(first % kClocksPerStep, 0) << "the step in progress is cut at the key";
  EXPECT_EQ(words[3], "stop");
  const int stepsPlayed = (first + kClocksPerStep - 1) / kClocksPerStep;
  EXPECT_EQ(words[4], "at " + std::to_string(stepsPlayed));
  EXPECT_EQ(words[5], "continue");
  EXPECT_GT(ClocksIn(words[6]), 3 * kClocksPerStep);
  EXPECT_EQ(words[7], "stop");
}

// The count-in's eight steps send their clocks before Start, which comes with the bar's first step.
TEST_F(WholeProgramMidiClockTest, TheCountInsClocksComeBeforeStart) {
  program.at(kStartMs - 100, [] { PlaybackSettings.CountIn = true; });
  const double escMs = during(8 + 3);
  program.type({{kStartMs, kKeyF2}, {escMs, kKeyEsc}, {escMs + 500, kKeyAltX}, {escMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const auto words = listener.heard();
  ASSERT_GE(words.size(), 5u) << ::testing::PrintToString(words);
  EXPECT_EQ(words[0], std::to_string(8 * kClocksPerStep) + "c");
  EXPECT_EQ(words[1], "at 0");
  EXPECT_EQ(words[2], "start");
  EXPECT_EQ(words[4], "stop");
}

// A song's end stops the clock after its last step: all six clocks of every step go out.
TEST_F(WholeProgramMidiClockTest, ASongEndsWithStopAfterItsLastStep) {
  program.writeFile("config.tkt", BarLines("014", {0}, {0}, " ") + BarLines("001", {0, 0}, {99, 99}, "  ") +
                                        BarLines("002", {99}, {0}, " "));
  program.writeFile("S.SNG", "0012120\r\n0023100\r\n");  // bar 001 twice at 120, bar 002 three times at 100
  bool read = false;
  program.at(kStartMs + 100, [&read] { read = ReadSongFile("S.SNG"); });
  const double songMs = kStartMs + 300;
  program.type({{songMs, kKeyAltY}, {songMs + 3000, kKeyAltX}, {songMs + 4000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  MakeSongEmpty();
  EXPECT_TRUE(read);
  EXPECT_EQ(listener.heard(), (std::vector<std::string>{"at 0", "start", std::to_string(7 * kClocksPerStep) + "c", "stop"}));
}

// The master's keys: Start plays step 0 at once though the count-in is on, Stop holds the
// position, Continue goes on from it; the clock out follows as it does for the desktop's keys.
TEST_F(WholeProgramMidiClockTest, TheMastersTransportStartsStopsAndResumes) {
  program.at(kStartMs - 100, [] { PlaybackSettings.CountIn = true; });
  const double stopMs = during(3);
  const double goOnMs = stopMs + 1000;
  const double escMs = during(2, goOnMs);
  program.type({{kStartMs, kKeyClockStart}, {stopMs, kKeyClockStop}, {goOnMs, kKeyClockGoOn}, {escMs, kKeyEsc},
                {escMs + 500, kKeyAltX}, {escMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_FALSE(strokes.empty());
  EXPECT_LT(strokes.front().ms, kStartMs + 5) << "no count-in before the master's downbeat";
  int beforeStop = 0, afterGoOn = 0;
  for (const FmStroke& s : strokes) {
    if (s.ms < stopMs + 200) ++beforeStop;
    if (s.ms > goOnMs) ++afterGoOn;
    EXPECT_FALSE(s.ms > stopMs + 200 && s.ms < goOnMs) << "a stroke while stopped at " << s.ms;
  }
  EXPECT_EQ(beforeStop, 5);  // steps 0..3 and the one the key's pass plays
  EXPECT_GE(afterGoOn, 3);
  const auto words = listener.heard();
  ASSERT_GE(words.size(), 8u) << ::testing::PrintToString(words);
  EXPECT_EQ(words[0], "at 0");
  EXPECT_EQ(words[1], "start");
  EXPECT_EQ(words[3], "stop");
  EXPECT_EQ(words[4], "at " + std::to_string(beforeStop)) << "Continue goes on at the step where it stood";
  EXPECT_EQ(words[5], "continue");
}

}  // namespace
