#pragma once
// The whole program on a virtual-time PC, for tests that drive it as a user does: RunKlopf in a
// scratch program directory that holds the shipped files, keys typed into the BIOS keyboard at
// given emulated times, the text screen sampled every emulated millisecond, and the port trace
// and the rendered sound kept for the test to look at afterwards.
//
//   WholeProgram program;                                   // klopf.ini is a copy of klopf.sic
//   program.type({{1000, kKeyF2}, {4000, kKeyEsc}, {4500, kKeyAltX}, {5500, kKeyEnter}});
//   EXPECT_EQ(program.run(), 0);
//   EXPECT_EQ(program.screenAt(2000).text(22, 2, 5), "Takt ");
//
// The program's own waits move the clock (module set-up alone takes about 0.6 s of FM register
// waits), so a run is exact and repeatable and takes a fraction of its emulated time.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_test_support.h"
#include "support/wav_reader.h"

namespace program_test {

// PC key codes (scan code high byte, character low byte), written out here and not taken from
// the framework, so that a wrong code there shows.
constexpr std::uint16_t kKeyEnter = 0x1C0D;
constexpr std::uint16_t kKeyEsc = 0x011B;
constexpr std::uint16_t kKeyF2 = 0x3C00;
constexpr std::uint16_t kKeyF3 = 0x3D00;
constexpr std::uint16_t kKeyF5 = 0x3F00;
constexpr std::uint16_t kKeyF7 = 0x4100;
constexpr std::uint16_t kKeyF9 = 0x4300;
constexpr std::uint16_t kKeyF10 = 0x4400;
constexpr std::uint16_t kKeyGreyPlus = 0x4E2B;
constexpr std::uint16_t kKeyGreyMinus = 0x4A2D;
constexpr std::uint16_t kKeyMainPlus = 0x0D2B;
constexpr std::uint16_t kKeyMainMinus = 0x0C2D;
constexpr std::uint16_t kKeyAltC = 0x2E00;
constexpr std::uint16_t kKeyAltE = 0x1200;
constexpr std::uint16_t kKeyAltP = 0x1900;
constexpr std::uint16_t kKeyAltU = 0x1600;
constexpr std::uint16_t kKeyAltX = 0x2D00;
constexpr std::uint16_t kKeyAltF3 = 0x6A00;

// One PC timer tick of the 1 kHz millisecond timer: 1193 periods of 1193182 Hz.
constexpr double kTimerTickMs = 1193.0 * 1000.0 / 1193182.0;

// When a run's desktop is up: module set-up (0.6 s of FM register waits) and start-up with the
// start picture's second are done.
constexpr double kDesktopUpMs = 2000;
// A step at the start tempo 80: 188 ticks.
constexpr double kStepMsAtTempo80 = 188 * kTimerTickMs;

struct ScriptedKey {
  double atMs;
  std::uint16_t code;
};

// The text screen at one moment: 80 x 25 cells of CP437 character and attribute.
class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // `count` characters of `row` from `column` (0-based screen coordinates).
  std::string text(int row, int column, int count) const;
  std::string row(int row) const { return text(row, 0, kColumns); }
  std::uint8_t attribute(int row, int column) const;
  // Whether the screen shows `text` (CP437) in its reading order, words wrapped over lines as
  // in a message box: frames, backgrounds and runs of blanks between words count as one blank.
  bool shows(std::string_view text) const;
  // The screen's lines joined by line feeds, for failure messages.
  std::string dump() const;

  std::array<std::uint8_t, kColumns * kRows * 2> cells{};
};

class WholeProgram {
 public:
  // A scratch directory with every shipped file, the program's own and klopf.ini (klopf.sic's
  // copy); the program runs as if started from there.
  WholeProgram();
  ~WholeProgram();
  WholeProgram(const WholeProgram&) = delete;
  WholeProgram& operator=(const WholeProgram&) = delete;

  std::string file(const std::string& name) const { return dir_.file(name); }
  void writeFile(const std::string& name, const std::string& text) const;
  void removeFile(const std::string& name) const;
  // An environment variable for the run (BLASTER ...), put back afterwards.
  void setEnvironment(const std::string& name, const std::string& value);
  // Renders the sound into a WAV file instead of the null sink.
  void recordSound() { recordSound_ = true; }

  void type(double atMs, std::uint16_t code) { keys_.push_back({atMs, code}); }
  void type(std::initializer_list<ScriptedKey> keys);
  // Runs `action` on the program's thread at an emulated time, as a device event does: for
  // settings that no key reaches yet.
  void at(double ms, std::function<void()> action) { actions_.emplace_back(ms, std::move(action)); }

  // Runs the program to its end in the scratch directory and returns its exit code. A run
  // still going at `limitMs` fails the test, and Alt-X and Return are typed until it ends.
  int run(double limitMs = 120000);

  // After the run: the screen as it stood at an emulated time, and every change of it.
  const TextScreen& screenAt(double ms) const;
  const std::vector<std::pair<double, TextScreen>>& screens() const { return screens_; }
  const std::vector<TraceEntry>& trace() const { return trace_; }
  testing_support::Wav sound() const;

 private:
  void sampleScreen(std::int64_t atNanos, bool again = true);
  void typeUntilEnded(std::int64_t atNanos);

  ScratchDir dir_;
  std::vector<ScriptedKey> keys_;
  std::vector<std::pair<double, std::function<void()>>> actions_;
  std::vector<std::pair<std::string, std::string>> savedEnvironment_;  // name, old value
  std::vector<std::string> unsetAfterwards_;
  bool recordSound_ = false;
  std::vector<std::pair<double, TextScreen>> screens_;
  std::vector<TraceEntry> trace_;
};

// The settings file that comes with the program (klopf.sic) with another sound word ("FM",
// "VOC" ...), card setting and bar file.
std::string ShippedSettings(const std::string& sound, bool midiVocOk = false, const std::string& barFile = "config.tkt");

// A bar of the bar file, its three lines ended by CR LF: the number, then per step the snare
// and bass probabilities and the hi-hat mark ('X' or blank).
std::string BarLines(const std::string& number, const std::vector<int>& snare, const std::vector<int>& bass,
                     const std::string& hiHat);

// The FM drum strokes in a trace: every stroke writes the rhythm register twice, its VoiceCode
// and then the release (0x20). Each stroke with its times and the timer ticks since the one
// before.
struct FmStroke {
  double ms;  // the VoiceCode written
  unsigned code;
  int ticksSincePrevious;
  double releaseMs = 0;  // the release written
};
std::vector<FmStroke> FmStrokes(const std::vector<TraceEntry>& trace);

// The times of the writes to `port` at or after `fromMs`.
std::vector<double> WriteTimes(const std::vector<TraceEntry>& trace, unsigned port, double fromMs = 0);

}  // namespace program_test
