// The port-script player: scripts in, WAV and port reads out, bad lines refused.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

namespace fs = std::filesystem;

struct PlayResult {
  int exitCode;
  std::string out, err;
};

// Gives an empty string for a file that is not there.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PortplayTest : public ::testing::Test {
 protected:
  // The process id keeps parallel test processes apart; tests within one process reuse the name,
  // each starting from a directory its predecessor removed.
  fs::path dir = fs::temp_directory_path() / ("klopf_portplay_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the player through the shell; `env` goes in front of the command as assignments like
  // NAME=value. Paths are not quoted, so the temporary directory's name must not contain spaces.
  PlayResult play(const std::string& script, const std::string& env = "") {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the player starts.
    std::ofstream(dir / "script.txt") << script;
    const std::string command = env + " " PORTPLAY_BINARY " " + (dir / "script.txt").string() + " " +
                                (dir / "out.wav").string() + " >" + (dir / "stdout").string() + " 2>" +
                                (dir / "stderr").string();
    const int status = std::system(command.c_str());
    return PlayResult{WEXITSTATUS(status), slurp(dir / "stdout"), slurp(dir / "stderr")};
  }
};

// Divisor 04a9 is 1193, and the PC timer's 1193182 Hz divided by it gives about 1000 Hz. Script
// times are milliseconds, 48 samples each at 48 kHz.
TEST_F(PortplayTest, TwoToneStartsKeepTheirDistanceToTheSample) {
  const PlayResult run = play(
      "# 1000 Hz tone, twice\n"
      "0 out 43 b6\n0 out 42 a9\n0 out 42 04\n"
      "10 out 61 03\n50 out 61 00\n"
      "198 out 61 03\n238 out 61 00\n"
      "300 end\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto wav = testing_support::readWav((dir / "out.wav").string());
  EXPECT_EQ(wav.samples.size(), 300u * 48);
  // The gap of 2000 samples is far longer than a tone's period of 48 and shorter than the silence
  // from 50 to 198 ms, so each burst counts once.
  const auto starts = testing_support::onsets(wav.samples, 0.01f, 2000);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(static_cast<double>(starts[0]), 480, 1);  // the band-limited edge spans a sample
  // 198 - 10 = 188 ms, or 9024 samples. Both edges have the same shape, so their distance is exact
  // where the position alone has a tolerance.
  EXPECT_EQ(starts[1] - starts[0], 188u * 48);
}

TEST_F(PortplayTest, InPrintsTimePortAndValue) {
  const PlayResult run = play("0 out 61 03\n1.5 in 61\n2 in 2f0\n3 end\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Only the time and port are compared here; the value read from port 61 is left open.
  EXPECT_EQ(run.out.substr(0, 7), "1.5 61 ");
  EXPECT_NE(run.out.find("2 2f0 ff\n"), std::string::npos);
}

TEST_F(PortplayTest, TraceListsAccessesAndInterrupts) {
  const fs::path trace = dir / "trace.txt";
  const PlayResult run = play("0 out 40 a9\n0 out 40 04\n5 in 21\n100 end\n", "KLOPF_TRACE=" + trace.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = slurp(trace);
  EXPECT_NE(text.find("0.000000 out 0040 a9\n"), std::string::npos);
  EXPECT_NE(text.find("5.000000 in 0021 "), std::string::npos);
  // Timer 0 was loaded with 1193, about one tick per millisecond, so an interrupt is due well
  // within the 100 ms.
  EXPECT_NE(text.find(" int 08 irq 0\n"), std::string::npos);
}

TEST_F(PortplayTest, BadLinesAreRefusedWithTheirNumberAndNoWav) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case c : {Case{"0 out 61\n1 end\n", "line 1: "}, Case{"\n# c\n5 out 61 03\n2 out 61 00\n9 end\n", "line 4: "},
                       Case{"0 out 10000 00\n1 end\n", "line 1: "}, Case{"0 mem fffff 01 02\n1 end\n", "line 1: "},
                       Case{"x in 61\n1 end\n", "line 1: "}, Case{"0 jump 61\n1 end\n", "line 1: "},
                       Case{"0 out 61 03\n", "line 2: "}}) {
    // Removed each time, so a WAV found afterwards can only come from this case.
    fs::remove(dir / "out.wav");
    const PlayResult run = play(c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.wav")) << c.script;
  }
}

// The WAV file's header as it stands: the RIFF size and the data size.
struct WavSizes {
  std::uint32_t riff, data;
};
// The buffer starts zeroed, so a missing file reads as sizes of 0.
WavSizes headerOf(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  unsigned char h[44] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  auto u32 = [&](int at) { return static_cast<std::uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24); };
  return {u32(4), u32(40)};
}

// A failed write is one line and exit code 2; what made it to the disk stays a playable WAV.
TEST_F(PortplayTest, AWavFileThatCannotBeWrittenIsOneLineAndExitCode2) {
  // 20 s at 96,000 bytes a second make about 1.9 MB, far beyond the size limit used below.
  const std::string script = "0 out 43 b6\n0 out 42 a9\n0 out 42 04\n10 out 61 03\n20000 end\n";
  std::ofstream(dir / "script.txt") << script;
  struct Case {
    const char* what;
    std::string command;  // SCRIPT and the output after it
    fs::path output;
  };
  const fs::path wav = dir / "limited.wav";
  const std::string player = std::string(PORTPLAY_BINARY) + " " + (dir / "script.txt").string();
  // The disk case names no output, as a device leaves no file to inspect. In the other, exec puts
  // the player in the shell's place with the limit and the ignored signal still in force, so the
  // exit code is the player's own.
  for (const Case& c : {Case{"a full disk", player + " /dev/full", ""},
                        // a file size limit of 100 blocks, its signal ignored: writes fail with EFBIG
                        Case{"a file size limit", "trap '' XFSZ; ulimit -f 100; exec " + player + " " + wav.string(), wav}}) {
    SCOPED_TRACE(c.what);
    const std::string command = "sh -c \"" + c.command + "\" >/dev/null 2>" + (dir / "stderr").string();
    const int status = std::system(command.c_str());
    const std::string err = slurp(dir / "stderr");
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    // Exactly one line end: neither silence nor a message for each failed write.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("klopf-portplay: cannot write ", 0), 0u) << err;
    if (!c.output.empty()) {
      const auto size = fs::file_size(c.output);
      EXPECT_GT(size, 44u);
      // The data size leaves out the 44 header bytes, the RIFF size only the first 8: a file of
      // 51,200 bytes must say 51,156 and 51,192.
      EXPECT_EQ(headerOf(c.output).data, size - 44);
      EXPECT_EQ(headerOf(c.output).riff, size - 8);
    }
  }
}

// A script of 40,000 s streams to the disk with the memory it needs for a second; a signal that
// ends the player leaves a WAV whose header gives the data that is there, and a MIDI file that
// is whole. A kill that cannot be caught leaves a header at most a second behind.
TEST_F(PortplayTest, APlayerEndedBySignalLeavesPlayableFiles) {
  // A 1000 Hz tone and a MIDI note-on (bass drum, through the card's DSP), then a long gap.
  std::ofstream(dir / "long.txt") << "0 out 43 b6\n0 out 42 a9\n0 out 42 04\n10 out 61 03\n"
                                     "20 out 22c 38\n20 out 22c 99\n20 out 22c 38\n20 out 22c 23\n"
                                     "20 out 22c 38\n20 out 22c 7f\n40000000 end\n";
  const fs::path wav = dir / "long.wav", midi = dir / "long.mid";
  constexpr std::uintmax_t kStreamed = 4'000'000;  // 40 s of sound; the whole would be 3.8 GB
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(wav);
    fs::remove(midi);
    const std::string midiSetting = "KLOPF_MIDI=file:" + midi.string();
    // argv and envp point into these strings, so both vectors must be complete before the pointers
    // are taken and must outlive the spawn.
    std::vector<std::string> words = {PORTPLAY_BINARY, (dir / "long.txt").string(), wav.string()};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {midiSetting};
    for (char** e = environ; *e != nullptr; ++e) {
      // Settings of the surrounding shell for the emulated machine are left out, so the run
      // depends on the MIDI setting above alone.
      if (std::string(*e).rfind("KLOPF_", 0) != 0 && std::string(*e).rfind("BLASTER=", 0) != 0) environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored in the test process, SIGHUP under nohup for one, would stay ignored in the
    // player; these are put back to their default action.
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PORTPLAY_BINARY, nullptr, &attributes, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attributes);
    // The file grows while the player runs: it streams (an upper bound only so that a fault
    // cannot hang the test).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    auto streamed = [&] {
      // The error code form is needed because the player may not have created the file yet.
      std::error_code error;
      const std::uintmax_t size = fs::file_size(wav, error);
      return !error && size >= kStreamed;
    };
    while (!streamed() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The player must die of the signal itself; closing its files and then exiting normally would
    // not pass.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);

    const auto size = fs::file_size(wav);
    ASSERT_GE(size, kStreamed);
    const WavSizes header = headerOf(wav);
    if (signal == SIGKILL) {
      EXPECT_GT(header.data, 0u);
      // The bound is 192,000 bytes, two seconds of sound. The subtraction is unsigned, so a header
      // claiming more data than the file holds wraps to a huge number and fails as well.
      EXPECT_LE(size - 44 - header.data, 2u * 48000 * 2) << "at most a second and a piece behind";
    } else {
      EXPECT_EQ(header.data, size - 44);
      EXPECT_EQ(header.riff, size - 8);
    }
    // readWav throws when the header promises more than is there, so this also checks the file
    // after SIGKILL. The loudness is taken from 20 ms on, past the tone's start at 10 ms.
    const auto sound = testing_support::readWav(wav.string());
    EXPECT_GT(testing_support::rms(sound.samples, 48 * 20, 48 * 1000), 0.1);

    std::ifstream in(midi, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 14 bytes of file header, 8 of track header and at least 4 for the end-of-track event with
    // its delta time.
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(file.substr(0, 4), "MThd");
    EXPECT_EQ(file.substr(14, 4), "MTrk");
    // MIDI lengths are big-endian, unlike those of the WAV; the track's data starts at byte 22.
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(file[18]) << 24 |
                                                 static_cast<unsigned char>(file[19]) << 16 |
                                                 static_cast<unsigned char>(file[20]) << 8 | static_cast<unsigned char>(file[21]));
    EXPECT_EQ(length, file.size() - 22);
    // The explicit length of 3 keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(file.substr(file.size() - 3), std::string("\xFF\x2F\x00", 3));
    // The three bytes sent through port 22c, each after a 38, must arrive together as one message.
    EXPECT_NE(file.find(std::string("\x99\x23\x7F", 3)), std::string::npos);
  }
}

}  // namespace
