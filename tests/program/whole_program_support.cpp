/*
 * Runs the whole program inside a scratch directory on an emulated PC and turns what happened into
 * data that a test can check. Keys, actions, files and environment variables are collected first;
 * the run then puts keys and actions on the machine's scheduler next to a screen sampler that
 * reschedules itself. Screen copies and the port trace stay in the object afterwards, where the
 * queries read them. The free functions at the end build input files for a run or pick drum
 * strokes and write times out of its trace.
 */
#include "whole_program_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/klopf_program.h"
#include "dos/program_path.h"
#include "pc/keyboard.h"

namespace program_test {
namespace {

constexpr std::uint32_t kTextVideoAddress = 0xB8000;
constexpr std::int64_t kNanosPerMs = 1'000'000;
constexpr double kRescueKeyIntervalMs = 500;

std::int64_t nanos(double ms) { return static_cast<std::int64_t>(ms * kNanosPerMs); }
double millis(std::int64_t t) { return static_cast<double>(t) / kNanosPerMs; }

// Types a key as the keyboard controller does: into the buffer with the moment it arrived, and
// its interrupt (under the bus lock, as scheduler callbacks run).
void pressKey(pc::Machine& machine, std::uint16_t code, std::int64_t at) {
  // When push returns false no interrupt is requested.
  if (machine.find<pc::Keyboard>()->push(code, at)) machine.requestInterrupt(pc::Keyboard::kInterruptLine, at);
}

// The program as if started from the scratch directory: its files are looked for there.
class StartedFrom {
 public:
  explicit StartedFrom(const std::filesystem::path& directory) { dos::SetProgramPath((directory / "klopf").string()); }
  ~StartedFrom() { dos::SetProgramPath({}); }
  StartedFrom(const StartedFrom&) = delete;
  StartedFrom& operator=(const StartedFrom&) = delete;
};

// Goes into a directory for the scope and back out.
class WorkingDirectory {
 public:
  // The old directory is read in the initializer, before the body changes it.
  explicit WorkingDirectory(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace

std::string TextScreen::text(int row, int column, int count) const {
  std::string out;
  // Each cell is two bytes, character first, so row 22, column 2 is at (22 * 80 + 2) * 2 = 3524
  // and its attribute at 3525. The count is cut at the right edge; the row must be within 0 to 24.
  for (int c = column; c < column + count && c < kColumns; ++c) out += static_cast<char>(cells[(row * kColumns + c) * 2]);
  return out;
}

std::uint8_t TextScreen::attribute(int row, int column) const { return cells[(row * kColumns + column) * 2 + 1]; }

namespace {

// Letters, digits and punctuation stay; frames, shades and blanks become word gaps.
bool isTextCharacter(unsigned char c) {
  constexpr std::string_view kGermanLetters = "\x81\x84\x8E\x94\x99\x9A\xE1";
  return (c > ' ' && c < 0x7F) || kGermanLetters.find(static_cast<char>(c)) != std::string_view::npos;
}

// The words of `text`, each followed by one blank.
std::string words(std::string_view text) {
  std::string out;
  bool inWord = false;
  for (unsigned char c : text) {
    if (isTextCharacter(c)) {
      out += static_cast<char>(c);
      inWord = true;
    } else if (inWord) {
      // A gap is written only where a word ends, so leading blanks vanish and runs shrink to one.
      out += ' ';
      inWord = false;
    }
  }
  // A word that reaches the end of the row still gets its blank, which keeps it apart from the
  // first word of the next row.
  if (inWord) out += ' ';
  return out;
}

}  // namespace

bool TextScreen::shows(std::string_view text) const {
  std::string screenWords;
  for (int r = 0; r < kRows; ++r) screenWords += words(row(r));
  // The blank after the last word makes that word match only at its end: "Takt 01" is not found in
  // "Takt 014 ". The first word may match from its middle, and a text without any word is always
  // found.
  return screenWords.find(words(text)) != std::string::npos;
}

std::string TextScreen::dump() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) out += row(r) + "\n";
  return out;
}

WholeProgram::WholeProgram() {
  for (const auto& entry : std::filesystem::directory_iterator(KLOPF_DATA_DIR)) {
    std::filesystem::copy_file(entry.path(), dir_.path() / entry.path().filename());
  }
  WriteWholeFile(file("klopf"), "");  // the program's own file, which the installation check looks for
  // Needs klopf.sic from the loop above, and fails if klopf.ini is already there, since copy_file
  // does not overwrite by default.
  std::filesystem::copy_file(dir_.path() / "klopf.sic", dir_.path() / "klopf.ini");
}

WholeProgram::~WholeProgram() {
  for (const auto& [name, value] : savedEnvironment_) ::setenv(name.c_str(), value.c_str(), 1);
  for (const std::string& name : unsetAfterwards_) ::unsetenv(name.c_str());
}

void WholeProgram::writeFile(const std::string& name, const std::string& text) const { WriteWholeFile(file(name), text); }

void WholeProgram::removeFile(const std::string& name) const { std::filesystem::remove(dir_.path() / name); }

void WholeProgram::setEnvironment(const std::string& name, const std::string& value) {
  if (const char* old = std::getenv(name.c_str())) {
    // The old value is copied into a string before setenv, which may invalidate the pointer from
    // getenv.
    savedEnvironment_.emplace_back(name, old);
  } else {
    unsetAfterwards_.push_back(name);
  }
  ::setenv(name.c_str(), value.c_str(), 1);
}

void WholeProgram::type(std::initializer_list<ScriptedKey> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

// Use one object per run: keys, actions and screens are not cleared here. The locals are destroyed
// in reverse order, so the machine goes before the program path and working directory are reset.
int WholeProgram::run(double limitMs) {
  WorkingDirectory inside(dir_.path());
  StartedFrom startedFrom(dir_.path());
  TracedMachine machine(recordSound_ ? "wav:" + file("sound.wav") : "null");
  pc::Machine& pc = devices::TheMachine();
  {
    auto guard = pc.lock();
    for (const ScriptedKey& key : keys_) {
      pc.scheduler().schedule(nanos(key.atMs), [&pc, code = key.code](std::int64_t t) { pressKey(pc, code, t); });
    }
    // The callback refers to the element inside actions_, so an action must not add further ones
    // during the run.
    for (const auto& [ms, action] : actions_) pc.scheduler().schedule(nanos(ms), [&action](std::int64_t) { action(); });
    pc.scheduler().schedule(0, [this](std::int64_t t) { sampleScreen(t); });
    pc.scheduler().schedule(nanos(limitMs), [this](std::int64_t t) {
      // ADD_FAILURE records the failure without leaving, and the keys typed next are what lets
      // RunKlopf return.
      ADD_FAILURE() << "the program still ran after " << millis(t) << " ms of emulated time\n"
                    << (screens_.empty() ? std::string() : screens_.back().second.dump());
      typeUntilEnded(t);
    });
  }
  const int exitCode = RunKlopf();
  {
    auto guard = pc.lock();
    // Catches a change made since the last periodic sample; false keeps it from scheduling another
    // one.
    sampleScreen(pc.now(), false);  // the screen as the program left it
  }
  pc.finishAudio();
  trace_ = machine.finish();
  return exitCode;
}

// Keeps a copy of the screen whenever it has changed since the last one, every millisecond.
void WholeProgram::sampleScreen(std::int64_t atNanos, bool again) {
  pc::Machine& pc = *pc::Machine::current();
  const std::uint8_t* video = pc.memory().at(kTextVideoAddress);
  // The empty test has to come first, as back() needs an element. All 80 * 25 * 2 = 4000 bytes are
  // compared, so a change of colour alone is stored too.
  if (screens_.empty() || std::memcmp(screens_.back().second.cells.data(), video, TextScreen{}.cells.size()) != 0) {
    TextScreen screen;
    std::memcpy(screen.cells.data(), video, screen.cells.size());
    screens_.emplace_back(millis(atNanos), screen);
  }
  // Counted from this sample's own time, which keeps the samples exactly 1 ms apart.
  if (again) pc.scheduler().schedule(atNanos + kNanosPerMs, [this](std::int64_t t) { sampleScreen(t); });
}

void WholeProgram::typeUntilEnded(std::int64_t atNanos) {
  pc::Machine& pc = *pc::Machine::current();
  pressKey(pc, kKeyAltX, atNanos);
  pressKey(pc, kKeyEnter, atNanos);
  pc.scheduler().schedule(atNanos + nanos(kRescueKeyIntervalMs), [this](std::int64_t t) { typeUntilEnded(t); });
}

const TextScreen& WholeProgram::screenAt(double ms) const {
  static const TextScreen blank;
  const TextScreen* found = &blank;
  // Entries are in time order, so the last one not later than `ms` is the screen then showing:
  // with changes at 0, 12 and 40, asking for 39 gives the one from 12. Before the first entry the
  // blank screen is returned.
  for (const auto& [at, screen] : screens_) {
    if (at > ms) break;
    found = &screen;
  }
  return *found;
}

testing_support::Wav WholeProgram::sound() const { return testing_support::readWav(file("sound.wav")); }

std::string ShippedSettings(const std::string& sound, bool midiVocOk, const std::string& barFile) {
  std::string text = ReadWholeFile(std::string(KLOPF_DATA_DIR) + "/klopf.sic");
  auto replace = [&text](const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, and a missing one leaves the text unchanged without
    // notice.
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("Sound=FM", "Sound=" + sound);
  replace("Midi+Voc-OK=N", midiVocOk ? "Midi+Voc-OK=J" : "Midi+Voc-OK=N");
  replace("Config=config.tkt", "Config=" + barFile);
  return text;
}

std::string BarLines(const std::string& number, const std::vector<int>& snare, const std::vector<int>& bass,
                     const std::string& hiHat) {
  char header[16];
  // Four, three and one characters make the 8 columns that the other two lines fill with blanks.
  // The count is the index of the last step, so `snare` must not be empty: "014" with two steps
  // gives "014   1 ".
  std::snprintf(header, sizeof header, "%-4s%3zu ", number.c_str(), snare.size() - 1);
  std::string lines[3] = {header, std::string(8, ' '), std::string(8, ' ')};
  for (std::size_t step = 0; step < snare.size(); ++step) {
    char digits[8];
    // Every step takes two columns in all three lines, so values must lie in 0 to 99. `bass` and
    // `hiHat` need at least as many steps as `snare`.
    std::snprintf(digits, sizeof digits, "%02d", snare[step]);
    lines[0] += digits;
    std::snprintf(digits, sizeof digits, "%02d", bass[step]);
    lines[1] += digits;
    lines[2] += hiHat[step] == 'X' ? "X " : "  ";
  }
  return DosLines({lines[0], lines[1], lines[2]});
}

std::vector<FmStroke> FmStrokes(const std::vector<TraceEntry>& trace) {
  constexpr unsigned kRhythmOn = 0x20;
  std::vector<FmStroke> strokes;
  int selected = -1;
  int ticks = 0;
  bool releaseDue = false;
  for (const TraceEntry& e : trace) {
    if (e.kind == "int" && e.port == 0x08) ++ticks;
    if (e.kind != "out") continue;
    // The selection holds until the next write to 0x388, so several data writes may follow one
    // selection.
    if (e.port == 0x388) selected = static_cast<int>(e.value);
    if (e.port != 0x389 || selected != 0xBD || (e.value & kRhythmOn) == 0) continue;  // set-up clears it to 0
    // Writes with the rhythm bit set alternate between stroke and release: 0x30 at 10 ms and 0x20
    // at 12 ms become one stroke with releaseMs 12. A stroke whose release is not in the trace
    // keeps 0.
    if (releaseDue) {
      strokes.back().releaseMs = e.ms;
      releaseDue = false;
      continue;
    }
    strokes.push_back({e.ms, e.value, ticks});
    // Reset at the stroke and not at its release, so the next count spans stroke to stroke. The
    // first stroke's count runs from the start of the trace.
    ticks = 0;
    releaseDue = true;
  }
  return strokes;
}

std::vector<double> WriteTimes(const std::vector<TraceEntry>& trace, unsigned port, double fromMs) {
  std::vector<double> times;
  for (const TraceEntry& e : WritesTo(trace, port)) {
    if (e.ms >= fromMs) times.push_back(e.ms);
  }
  return times;
}

}  // namespace program_test
