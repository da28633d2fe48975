// klopf-render: a bar and a song rendered by the program in virtual time, their steps found in
// the WAV file and the MIDI file, repeatable by the seed, and refusals that leave no file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTimerHz = 1193182.0 / 1193.0;
constexpr double kTicksPerSecond = 10000;  // the MIDI file's tick is 100 microseconds

struct RunResult {
  int exitCode;
  std::string out, err;
};

struct NoteOn {
  std::int64_t tick;
  int note;
  int velocity;
  bool on = true;  // false: a note-off
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every event of a one-track Standard MIDI File with its absolute tick: channel messages,
// and the escapes (0xF7) that carry the clock's real-time and system messages.
struct MidiEvent {
  std::int64_t tick;
  std::vector<std::uint8_t> bytes;
};
std::vector<MidiEvent> midiEvents(const std::string& file) {
  std::vector<MidiEvent> found;
  std::size_t i = 22;
  std::int64_t tick = 0;
  auto variable = [&] {
    std::uint32_t v = 0;
    std::uint8_t b;
    do {
      b = static_cast<std::uint8_t>(file.at(i++));
      v = (v << 7) | (b & 0x7F);
    } while (b & 0x80);
    return v;
  };
  while (i < file.size()) {
    tick += variable();
    const auto status = static_cast<std::uint8_t>(file.at(i++));
    std::size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (status == 0xFF) ++i;
    if (status >= 0xF0) length = variable();
    std::vector<std::uint8_t> bytes;
    if (status < 0xF0) bytes.push_back(status);
    for (std::size_t k = 0; k < length; ++k) bytes.push_back(static_cast<std::uint8_t>(file.at(i++)));
    if (status != 0xFF) found.push_back({tick, bytes});
  }
  return found;
}

// The note-ons and note-offs on channel 10 of a one-track Standard MIDI File, with their
// absolute ticks.
std::vector<NoteOn> noteEvents(const std::string& file) {
  std::vector<NoteOn> found;
  for (const MidiEvent& e : midiEvents(file)) {
    const std::uint8_t status = e.bytes[0];
    if (e.bytes.size() == 3 && (status == 0x99 || status == 0x89)) found.push_back({e.tick, e.bytes[1], e.bytes[2], status == 0x99});
  }
  return found;
}

std::vector<NoteOn> noteOns(const std::string& file) {
  std::vector<NoteOn> ons;
  for (const NoteOn& n : noteEvents(file)) {
    if (n.on) ons.push_back(n);
  }
  return ons;
}

// The distinct times at which notes start.
std::vector<std::int64_t> stepTicks(const std::vector<NoteOn>& notes) {
  std::vector<std::int64_t> ticks;
  for (const NoteOn& n : notes) {
    if (ticks.empty() || ticks.back() != n.tick) ticks.push_back(n.tick);
  }
  return ticks;
}

class RenderTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("klopf_render_" + std::to_string(::getpid()));

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(KLOPF_PROGRAM_DIR, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // `before` goes in front of the command (a limit), `output` takes its standard output.
  RunResult render(const std::string& arguments, const std::string& before = "", const std::string& output = "") {
    const std::string command = "cd " + dir.string() + " && " + before + RENDER_BINARY " " + arguments +
                                (output.empty() ? " >" + (dir / "stdout").string() : output) + " 2>" +
                                (dir / "stderr").string();
    const int status = std::system(command.c_str());
    const RunResult result{WEXITSTATUS(status), slurp(dir / "stdout"), slurp(dir / "stderr")};
    fs::remove(dir / "stdout");
    fs::remove(dir / "stderr");
    return result;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(RenderTest, BarAtTempo120InFmSoundsItsStepsOnTheGridInTheWavAndTheMidiFile) {
  const RunResult run = render("--bar 014 --tempo 120 --bars 8 --mode fm --db --accent 1/4 --seed 1 --midi out.mid out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("128 steps in FM"), std::string::npos) << run.out;

  const double stepSeconds = 125 / kTimerHz;
  const auto wav = testing_support::readWav((dir / "out.wav").string());
  EXPECT_NEAR(static_cast<double>(wav.samples.size()), 128 * stepSeconds * wav.sampleRate, 2);
  const auto rises = testing_support::loudnessRises(wav.samples, 480, 3.0, 0.02);
  ASSERT_EQ(rises.size(), 128u);
  for (std::size_t k = 0; k < rises.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(rises[k]), k * stepSeconds * wav.sampleRate, 96) << "step " << k;  // 2 ms
  }

  const auto notes = noteOns(slurp(dir / "out.mid"));
  const auto ticks = stepTicks(notes);
  ASSERT_EQ(ticks.size(), 128u);
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(ticks[k]), k * stepSeconds * kTicksPerSecond, 1) << "step " << k;
  }
  for (const NoteOn& n : notes) {  // the bass drum on every step (DB), accented on steps 1, 5, 9 ...
    if (n.note != 35) continue;
    const auto step = std::lround(n.tick / (stepSeconds * kTicksPerSecond));
    EXPECT_EQ(n.velocity, step % 4 == 0 ? 127 : 89) << "step " << step;
  }
}

TEST_F(RenderTest, ANoteIsReleasedBeforeItIsStruckAgainWhenStepsAreShorterThanTheStroke) {
  const RunResult run = render("--mode speaker --tempo 220 --bars 1 --db --seed 1 --midi out.mid out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int sounding = 0, struck = 0;
  for (const NoteOn& n : noteEvents(slurp(dir / "out.mid"))) {
    if (n.note != 35) continue;
    EXPECT_EQ(sounding, n.on ? 0 : 1) << "tick " << n.tick;
    sounding += n.on ? 1 : -1;
    struck += n.on ? 1 : 0;
  }
  EXPECT_EQ(struck, 16);
  EXPECT_EQ(sounding, 0);
}

TEST_F(RenderTest, TheSameSeedGivesTheSameBytesAndAnotherSeedAnotherRoll) {
  for (const std::string name : {"a", "b", "c"}) {
    const std::string seed = name == "c" ? "12" : "11";
    const RunResult run = render("--seed " + seed + " --midi " + name + ".mid " + name + ".wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("seed " + seed + " "), std::string::npos) << run.out;
  }
  EXPECT_EQ(slurp(dir / "a.wav"), slurp(dir / "b.wav"));
  EXPECT_EQ(slurp(dir / "a.mid"), slurp(dir / "b.mid"));
  EXPECT_NE(slurp(dir / "a.mid"), slurp(dir / "c.mid"));
  EXPECT_NE(slurp(dir / "a.wav"), slurp(dir / "c.wav"));
}

TEST_F(RenderTest, WithoutASeedOneIsDrawnAndPrinted) {
  const RunResult run = render("out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::size_t at = run.out.find(", seed ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string seed = run.out.substr(at + 7, run.out.find(' ', at + 7) - at - 7);
  fs::rename(dir / "out.wav", dir / "first.wav");
  ASSERT_EQ(render("--seed " + seed + " out.wav").exitCode, 0);
  EXPECT_EQ(slurp(dir / "first.wav"), slurp(dir / "out.wav"));
}

TEST_F(RenderTest, ASongOfTwoRowsPlaysEachRowAtItsTempo) {
  std::ofstream(dir / "two.sng", std::ios::binary) << "0142120\r\n014260 \r\n";
  const RunResult run = render("--song two.sng --db --seed 3 --midi song.mid song.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto ticks = stepTicks(noteOns(slurp(dir / "song.mid")));
  ASSERT_EQ(ticks.size(), 64u);  // two rows of two 16-step bars
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    const double expected = (k <= 32 ? 125 : 250) / kTimerHz * kTicksPerSecond;
    EXPECT_NEAR(static_cast<double>(ticks[k] - ticks[k - 1]), expected, 1) << "step " << k;
  }
  const auto wav = testing_support::readWav((dir / "song.wav").string());
  EXPECT_NEAR(static_cast<double>(wav.samples.size()), (32 * 125 + 32 * 250) / kTimerHz * wav.sampleRate, 2);
}

// The practice flags: a bar swung 60 %, the trainer from 120 to 140 in one step after the first
// bar, and a gap bar after each bar, whose steps count in the summary but sound nothing.
TEST_F(RenderTest, SwingTheTrainerAndGapBarsShapeTheStepsInTheMidiFile) {
  const RunResult run = render("--bar 014 --bars 4 --mode fm --db --swing 60 --trainer 120/140/20/1 --gap 1/1 --seed 1 "
                               "--midi out.mid out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("64 steps in FM"), std::string::npos) << run.out;
  const auto ticks = stepTicks(noteOns(slurp(dir / "out.mid")));
  ASSERT_EQ(ticks.size(), 32u);  // bars 0 and 2 sound, bars 1 and 3 are gap bars
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    // Tempo 120: a pair of 250 timer ticks, 150 and 100; 140: 214, 128 and 86.
    const int timerTicks = k < 16 ? (k % 2 == 1 ? 150 : 100) : k == 16 ? 100 + 8 * 214 : (k % 2 == 1 ? 128 : 86);
    EXPECT_NEAR(static_cast<double>(ticks[k] - ticks[k - 1]), timerTicks / kTimerHz * kTicksPerSecond, 1) << "step " << k;
  }
  const auto wav = testing_support::readWav((dir / "out.wav").string());
  EXPECT_NEAR(static_cast<double>(wav.samples.size()), (8 * 250 + 24 * 214) / kTimerHz * wav.sampleRate, 2);
}

TEST_F(RenderTest, KlopfIniGivesTheBarFileAndTheSoundModeAndItsNoticesAreWarnings) {
  std::ofstream(dir / "klopf.ini", std::ios::binary)
      << "[SBSlot]\r\nSound=SPEAKER\r\nPort=0X0220\r\n[Files]\r\nConfig=ZUFALL.TKT\r\n[Midi]\r\nM_HH=42 \r\n";
  const RunResult run = render("--bar 104 --bars 1 out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("bar 104 of ZUFALL.TKT, 16 steps in Speaker"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "klopf-render: warning: Fehler in klopf.ini : M_HH (its default is taken)\n");
  const RunResult help = render("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: klopf-render ", 0), 0u) << help.out;
}

// The program stores a bar file or song named with umlauts under its UTF-8 name; the same name
// on the command line finds it, and the summary line shows it as typed.
TEST_F(RenderTest, ABarFileAndASongNamedWithUmlautsAreFound) {
  fs::copy_file(dir / "ZUFALL.TKT", dir / "\u00DCbung.tkt");
  std::ofstream(dir / "Gr\u00FC\u00DFe.sng", std::ios::binary) << "1041120\r\n";
  const RunResult bar = render("--bar-file \u00DCbung.tkt --bar 104 --bars 1 out.wav");
  ASSERT_EQ(bar.exitCode, 0) << bar.err;
  EXPECT_NE(bar.out.find("bar 104 of \u00DCbung.tkt, 16 steps"), std::string::npos) << bar.out;
  const RunResult song = render("--bar-file \u00DCbung.tkt --song Gr\u00FC\u00DFe.sng out.wav");
  ASSERT_EQ(song.exitCode, 0) << song.err;
  EXPECT_NE(song.out.find("song Gr\u00FC\u00DFe.sng (1 rows) of \u00DCbung.tkt"), std::string::npos) << song.out;
}

// Neither --bar nor --song is needed (bar 014 is the default): both synopses give them as a
// choice in brackets, and a render without either plays bar 014.
TEST_F(RenderTest, TheSynopsesGiveBarAndSongAsAnOptionalChoice) {
  const RunResult help = render("--help");
  const std::string page = slurp(fs::path(KLOPF_MAN_DIR) / "klopf-render.1");
  const std::string synopsis = page.substr(page.find(".SH SYNOPSIS"), page.find(".SH DESCRIPTION") - page.find(".SH SYNOPSIS"));
  EXPECT_NE(help.out.find("[--bar NUMBER | --song FILE.sng]"), std::string::npos) << help.out;
  EXPECT_NE(synopsis.find(".RB [ \\-\\-bar\n.I NUMBER\n|\n.B \\-\\-song\n.IR FILE.sng ]\n"), std::string::npos) << synopsis;
  const RunResult run = render("--bars 1 --seed 1 out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("bar 014 of config.tkt"), std::string::npos) << run.out;
}

// A tempo as the help writes it: one decimal, with a comma.
std::string germanTempo(double tempo) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", tempo);
  std::string written = text;
  std::replace(written.begin(), written.end(), '.', ',');
  return written;
}

// What the help says of the fastest tempo each sound mode plays is what the program plays: every
// step of these bars sounds, so the steps' distance in the MIDI file is the step played.
TEST_F(RenderTest, TheHelpTellsTheTempoEachSoundModeReallyPlays) {
  std::ofstream(dir / "strokes.tkt", std::ios::binary) << "120  15 " << std::string(32, '9') << "\r\n        "
                                                       << std::string(32, '0') << "\r\n        " << std::string(32, ' ')
                                                       << "\r\n";
  auto playedStepMs = [&](const std::string& arguments) {
    const RunResult run = render(arguments + " --tempo 220 --bars 2 --seed 1 --midi out.mid out.wav");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto ticks = stepTicks(noteOns(slurp(dir / "out.mid")));
    EXPECT_EQ(ticks.size(), 32u) << arguments;
    return ticks.size() < 2 ? 0.0 : (ticks.back() - ticks.front()) * 1000 / kTicksPerSecond / (ticks.size() - 1);
  };
  const std::string sound = slurp(dir / "KLANG.HLP"), options = slurp(dir / "OPTIONEN.HLP");
  for (const std::string mode : {"fm", "midi", "speaker"}) {
    const double stepMs = playedStepMs("--mode " + mode + " --db");
    const std::string fastest = germanTempo(15000 / stepMs);
    EXPECT_NE(sound.find(std::to_string(std::lround(stepMs)) + " ms je Schritt: h\x94" "chstens Tempo " + fastest),
              std::string::npos)
        << mode << ": " << stepMs << " ms";
    EXPECT_NE(options.find(fastest), std::string::npos) << mode << ": " << fastest;
  }
  EXPECT_NEAR(playedStepMs("--mode voc --db"), 15000.0 / 220, 0.5);
  EXPECT_NE(sound.find("spielt jedes Tempo bis 220"), std::string::npos);

  // Through the speaker a step lasts as long as its sample; above the tempo whose step is as
  // long, those steps stretch.
  const double bassMs = playedStepMs("--mode speaker-voc --db");
  const double snareMs = playedStepMs("--mode speaker-voc --bar-file strokes.tkt --bar 120");
  char lengths[64];
  std::snprintf(lengths, sizeof lengths, "Bassdrum %.2f s, mit Snare %.2f s", bassMs / 1000, snareMs / 1000);
  std::string written = lengths;
  std::replace(written.begin(), written.end(), '.', ',');
  EXPECT_NE(sound.find(written), std::string::npos) << written;
  const std::string bassTempo = std::to_string(static_cast<int>(15000 / bassMs));
  const std::string snareTempo = std::to_string(static_cast<int>(15000 / snareMs));
  EXPECT_NE(sound.find("Tempo " + bassTempo + " werden die Schritte mit Bassdrum"), std::string::npos) << bassTempo;
  EXPECT_NE(sound.find("ber " + snareTempo + " auch die mit Snare"), std::string::npos) << snareTempo;
  EXPECT_NE(options.find("Speaker-Voc wird schon \x81" "ber Tempo " + bassTempo), std::string::npos) << bassTempo;

  // The bar the help names as its example, 15 bars from the first step of one to that of another.
  const RunResult run = render("--bar-file LESSON1.TKT --bar 104 --mode speaker-voc --tempo 100 --bars 16 --seed 1 --midi out.mid out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::int64_t> barStarts;
  for (const NoteOn& n : noteOns(slurp(dir / "out.mid"))) {
    if (n.note == 42) barStarts.push_back(n.tick);  // the hi-hat's quarters: every fourth starts a bar
  }
  ASSERT_EQ(barStarts.size(), 64u);
  const double barMs = (barStarts[60] - barStarts[0]) * 1000 / kTicksPerSecond / 15;
  EXPECT_NE(sound.find("Takt 104 von LESSON1 l\x84" "uft bei Tempo 100 nur wie\r\n                 Tempo " +
                       germanTempo(15000 * 16 / barMs)),
            std::string::npos)
      << germanTempo(15000 * 16 / barMs);
}

// The hidden temporary files of outputs not yet complete.
std::vector<std::string> hiddenFiles(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path().filename().string());
  }
  return hidden;
}

// What stands at the output path is written as it is: a device or a pipe directly (a stream
// has no sizes in its header, the samples are those of a file), a link's target in its own
// directory with the link kept; a directory is refused.
TEST_F(RenderTest, AnOutputIsWrittenAsWhatStandsAtItsPath) {
  const std::string arguments = "--seed 5 --bars 1 ";
  ASSERT_EQ(render(arguments + "file.wav").exitCode, 0);
  const std::string file = slurp(dir / "file.wav");
  ASSERT_GT(file.size(), 44u);
  const std::string streamedHeaderSizes = std::string(4, '\xFF');
  ::mkfifo((dir / "fifo").c_str(), 0644);
  fs::create_directories(dir / "real");
  fs::create_symlink(fs::path("real") / "linked.wav", dir / "link.wav");
  fs::create_directories(dir / "folder");
  struct Case {
    std::string what, output, redirect;  // the output argument, and the shell's standard output
    fs::path result;                     // where the WAV shows afterwards
    bool streamed;
  };
  const Case cases[] = {
      {"standard output on a pipe", "-", " | cat >piped.wav", dir / "piped.wav", true},
      {"standard output on a file", "-", " >redirected.wav", dir / "redirected.wav", false},
      {"a named pipe", "fifo", " & cat " + (dir / "fifo").string() + " >" + (dir / "fromfifo.wav").string() + "; wait",
       dir / "fromfifo.wav", true},
      {"a symbolic link", "link.wav", "", dir / "real" / "linked.wav", false},
  };
  for (const Case& c : cases) {
    const RunResult run = render(arguments + c.output, "", c.redirect);
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    const std::string wav = slurp(c.result);
    ASSERT_EQ(wav.size(), file.size()) << c.what;
    EXPECT_EQ(wav.substr(44), file.substr(44)) << c.what;
    EXPECT_EQ(wav.substr(40, 4) == streamedHeaderSizes, c.streamed) << c.what;
    EXPECT_EQ(wav.substr(4, 4) == streamedHeaderSizes, c.streamed) << c.what;
    EXPECT_TRUE(hiddenFiles(dir).empty()) << c.what;
  }
  EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
  EXPECT_EQ(fs::read_symlink(dir / "link.wav"), fs::path("real") / "linked.wav");
  EXPECT_TRUE(hiddenFiles(dir / "real").empty());

  ASSERT_EQ(render(arguments + "/dev/null").exitCode, 0);
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  const RunResult full = render(arguments + "/dev/full");
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_EQ(full.err, "klopf-render: cannot write /dev/full: No space left on device\n");
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
  const RunResult folder = render(arguments + "folder");
  EXPECT_EQ(folder.exitCode, 2);
  EXPECT_EQ(folder.err, "klopf-render: cannot write folder: it is a directory\n");
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// A file size limit fails a write in the middle of the render: the render's own line, exit
// code 2, and neither output nor temporary file.
TEST_F(RenderTest, AFullDiskEndsTheRenderWithItsOwnLine) {
  const auto before = names();
  const RunResult run = render("--seed 5 --midi out.mid out.wav", "ulimit -f 200 && ");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "klopf-render: cannot write out.wav: File too large\n");
  EXPECT_EQ(names(), before);
}

// An ending signal removes the hidden temporary files, and the exit status is the signal's.
TEST_F(RenderTest, AnEndingSignalRemovesTheTemporaryFilesAndEndsTheRenderByIt) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(100);
      ::signal(SIGINT, SIG_DFL);
      ::execl(RENDER_BINARY, RENDER_BINARY, "--seed", "1", "--bars", "20000", "--tempo", "220", "--midi", "long.mid",
              "long.wav", static_cast<char*>(nullptr));
      ::_exit(101);
    }
    // Until both outputs are under way.
    for (int wait = 0; wait < 500 && hiddenFiles(dir).size() < 2; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(hiddenFiles(dir).size(), 2u) << signal;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // some sound on the disk
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": status " << status;
    EXPECT_TRUE(hiddenFiles(dir).empty()) << signal;
    EXPECT_FALSE(fs::exists(dir / "long.wav"));
    EXPECT_FALSE(fs::exists(dir / "long.mid"));
  }
}

// Only a SIGKILL leaves a temporary file; the next render of the same output removes what such
// a render left, and nothing else: not another output's, not a name of other letters, and not
// the file of a render that still writes it (it holds a lock on it).
TEST_F(RenderTest, TheLeftoversOfAKilledRenderAreRemovedByTheNextRenderOfTheirOutput) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(100);
    ::execl(RENDER_BINARY, RENDER_BINARY, "--seed", "1", "--bars", "20000", "--tempo", "220", "--midi", "out.mid",
            "out.wav", static_cast<char*>(nullptr));
    ::_exit(101);
  }
  for (int wait = 0; wait < 500 && hiddenFiles(dir).size() < 2; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  const std::vector<std::string> leftovers = hiddenFiles(dir);
  ASSERT_EQ(leftovers.size(), 2u);
  const std::vector<std::string> others = {".other.wav.Ab12Cd", ".out.wav.Ab12C", ".out.wav.Ab12Cd7", ".out.wav.Ab-2Cd",
                                           ".out.wav.Held00"};
  for (const std::string& name : others) std::ofstream(dir / name) << "not a leftover of out.wav";
  const int held = ::open((dir / ".out.wav.Held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  const RunResult run = render("--seed 1 --bars 1 --midi out.mid out.wav");
  ::close(held);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> sortedOthers = others;
  std::sort(sortedOthers.begin(), sortedOthers.end());
  std::vector<std::string> hidden = hiddenFiles(dir);
  std::sort(hidden.begin(), hidden.end());
  EXPECT_EQ(hidden, sortedOthers);
  EXPECT_TRUE(fs::exists(dir / "out.wav"));
  EXPECT_TRUE(fs::exists(dir / "out.mid"));
}

// A sample that is not what it should be is a warning, and the render goes on with it as the
// program does: a WAV file under a sample's name, a VOC at another rate than the shipped one.
TEST_F(RenderTest, ASampleThatIsNotRightIsAWarningAndTheRenderGoesOn) {
  std::string wav = "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x11\x2B\x00\x00"
                    "\x11\x2B\x00\x00\x01\x00\x08\x00data\x00\x10\x00\x00";
  wav += std::string(4096, '\x80');
  std::string fastSnare = slurp(dir / "Snare.voc");
  ASSERT_EQ(static_cast<unsigned char>(fastSnare.at(30)), 165u);  // the sound block's time constant
  fastSnare[30] = static_cast<char>(211);
  struct Case {
    std::string file, bytes, mode, warning;
  };
  const Case cases[] = {
      {"Bass.voc", wav, "voc",
       "klopf-render: warning: Bei der Datei Bass.voc handelt es sich nicht um ein Creative-Voice-File!\n"},
      {"Snare.voc", fastSnare, "speaker-voc",
       "klopf-render: warning: Die Datei Snare.voc hat 22222 Hz statt 10989 Hz: ihre Mischungen mit den anderen "
       "Kl\u00E4ngen klingen falsch!\n"},
  };
  for (const Case& c : cases) {
    const std::string shipped = slurp(dir / c.file);
    std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    const RunResult run = render("--mode " + c.mode + " --bars 1 --seed 1 out.wav");
    std::ofstream(dir / c.file, std::ios::binary) << shipped;
    EXPECT_EQ(run.exitCode, 0) << c.file << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.file << ": " << run.err;
    EXPECT_TRUE(fs::exists(dir / "out.wav")) << c.file;
  }
  const RunResult shipped = render("--mode voc --bars 1 --seed 1 out.wav");
  EXPECT_EQ(shipped.err, "");
}

// Installed (PREFIX/bin beside PREFIX/share/klopf), the render reads what the installed klopf
// uses: a name not in the current directory (a lesson, the samples) from the per-user program
// directory, which it brings up to date as klopf does.
TEST_F(RenderTest, InstalledItFindsTheLessonsAndSamplesOfThePerUserDirectory) {
  const fs::path prefix = dir / "prefix", work = dir / "work", home = dir / "home";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "klopf");
  fs::create_directories(work);
  fs::copy_file(RENDER_BINARY, prefix / "bin" / "klopf-render");
  fs::copy(KLOPF_PROGRAM_DIR, prefix / "share" / "klopf", fs::copy_options::recursive);
  const std::string command = "cd " + work.string() + " && env -u XDG_DATA_HOME HOME=" + home.string() + " " +
                              (prefix / "bin" / "klopf-render").string() +
                              " --bar-file LESSON1.TKT --bar 104 --mode voc --bars 1 --seed 1 out.wav 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(testing_support::readWav((work / "out.wav").string()).samples.size(), 0u);
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "klopf" / "LESSON1.TKT"));
  EXPECT_FALSE(fs::exists(work / "LESSON1.TKT"));  // read where it is, not copied
}

TEST_F(RenderTest, VersionAnswersAsKlopfDoes) {
  const RunResult run = render("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "klopf-render " KLOPF_VERSION "\n");
}

TEST_F(RenderTest, RefusalsGiveOneLineAndExitCode2AndLeaveNoFile) {
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "plain") << "a file, not a directory";
  struct Case {
    std::string arguments;
    std::string removed;  // a program file taken away first
    std::string line;
  };
  const Case cases[] = {
      {"--tempo 300 out.wav", "", "klopf-render: --tempo takes a tempo from 1 to 220, not \"300\"\n"},
      {"--loud out.wav", "", "klopf-render: unknown option --loud; see klopf-render --help\n"},
      {"--bar 777 --midi out.mid out.wav", "", "klopf-render: bar 777 is not in the bar file config.tkt\n"},
      {"--bars 100000 --tempo 20 out.wav", "", "klopf-render: longer than a WAV file holds (12 hours)\n"},
      {"--bar-file none.tkt out.wav", "", "klopf-render: cannot read the bar file none.tkt\n"},
      {"plain/out.wav", "", "klopf-render: cannot write plain/out.wav: Not a directory\n"},
      {"--midi plain/out.mid out.wav", "", "klopf-render: cannot write plain/out.mid: Not a directory\n"},
      {"--swing 80 out.wav", "", "klopf-render: --swing takes a whole number from 50 to 75, not \"80\"\n"},
      {"--trainer 80/120 out.wav", "", "klopf-render: --trainer takes START/END/STEP/BARS, e.g. 80/120/2/4, not \"80/120\"\n"},
      {"--gap 4/0 out.wav", "", "klopf-render: --gap's silent takes a whole number from 1 to 1000, not \"0\"\n"},
      {"--clock out.wav", "", "klopf-render: --clock writes into the MIDI file: it needs --midi OUT.mid\n"},
      {"--mode voc out.wav", "Bass.voc", ""},
  };
  for (const Case& c : cases) {
    if (!c.removed.empty()) fs::remove(dir / c.removed);
    const auto before = names();
    const RunResult run = render(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    if (!c.line.empty()) {
      EXPECT_EQ(run.err, c.line) << c.arguments;
    } else {
      EXPECT_EQ(run.err.rfind("klopf-render: ", 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(names(), before) << c.arguments;  // no output, no temporary file
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
  }
}

// --clock: the pointer and Start before the first step, six clocks a step on the straight
// grid whatever the human error does to the notes, and Stop when the last step has lasted.
TEST_F(RenderTest, TheClockGoesIntoTheMidiFileOnTheStraightGrid) {
  const RunResult run = render("--tempo 120 --bars 2 --mode fm --human-error 20 --seed 1 --midi out.mid --clock out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto events = midiEvents(slurp(dir / "out.mid"));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].bytes, (std::vector<std::uint8_t>{0xF2, 0, 0}));
  EXPECT_EQ(events[1].bytes, (std::vector<std::uint8_t>{0xFA}));
  const double clockTicks = 125 / kTimerHz / 6 * kTicksPerSecond;
  std::vector<std::int64_t> clocks, notes;
  for (const MidiEvent& e : events) {
    if (e.bytes == std::vector<std::uint8_t>{0xF8}) clocks.push_back(e.tick - events[0].tick);
    if (e.bytes.size() == 3 && e.bytes[0] == 0x99) notes.push_back(e.tick - events[0].tick);
  }
  ASSERT_EQ(clocks.size(), 32u * 6);
  for (std::size_t k = 0; k < clocks.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(clocks[k]), k * clockTicks, 1.0) << "clock " << k;
  }
  const bool humanErrorHeard = std::any_of(notes.begin(), notes.end(), [&](std::int64_t t) {
    const double off = std::fmod(static_cast<double>(t), 6 * clockTicks);
    return std::min(off, 6 * clockTicks - off) > 20;  // 2 ms off the clock's steps
  });
  EXPECT_TRUE(humanErrorHeard);
  const auto stop = std::find_if(events.begin(), events.end(), [](const MidiEvent& e) { return e.bytes[0] == 0xFC; });
  ASSERT_NE(stop, events.end());
  EXPECT_NEAR(static_cast<double>(stop->tick - events[0].tick), 32 * 6 * clockTicks, 1.0);
  EXPECT_TRUE(std::none_of(stop, events.end(), [](const MidiEvent& e) { return e.bytes[0] >= 0xF0 && e.bytes[0] != 0xFC; }));
}

}  // namespace
