// The port-script player: scripts in, WAV and port reads out, bad lines refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

namespace fs = std::filesystem;

struct PlayResult {
  int exitCode;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PortplayTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("klopf_portplay_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  PlayResult play(const std::string& script, const std::string& env = "") {
    std::ofstream(dir / "script.txt") << script;
    const std::string command = env + " " PORTPLAY_BINARY " " + (dir / "script.txt").string() + " " +
                                (dir / "out.wav").string() + " >" + (dir / "stdout").string() + " 2>" +
                                (dir / "stderr").string();
    const int status = std::system(command.c_str());
    return PlayResult{WEXITSTATUS(status), slurp(dir / "stdout"), slurp(dir / "stderr")};
  }
};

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
  const auto starts = testing_support::onsets(wav.samples, 0.01f, 2000);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(static_cast<double>(starts[0]), 480, 1);  // the band-limited edge spans a sample
  EXPECT_EQ(starts[1] - starts[0], 188u * 48);
}

TEST_F(PortplayTest, InPrintsTimePortAndValue) {
  const PlayResult run = play("0 out 61 03\n1.5 in 61\n2 in 2f0\n3 end\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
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
    fs::remove(dir / "out.wav");
    const PlayResult run = play(c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.wav")) << c.script;
  }
}

}  // namespace
