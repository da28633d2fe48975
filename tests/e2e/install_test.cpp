// The installed klopf as a Linux user meets it: installed into a prefix, started from another
// directory, it works in its per-user directory, renews there what it installed before and keeps
// the user's files; its command line knows --help and --version and refuses anything else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::TmuxSession;

struct CommandResult {
  int exitCode;
  std::string output;  // standard output and error
};

CommandResult runCommand(const std::string& command) {
  CommandResult result{-1, {}};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class InstalledKlopf : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "klopf-install-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    fs::create_directories(root_ / "elsewhere");
    const CommandResult install =
        runCommand(std::string("'") + KLOPF_CMAKE + "' --install '" + KLOPF_BUILD_DIR + "' --prefix '" +
                   (root_ / "prefix").string() + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string program() const { return (root_ / "prefix" / "bin" / "klopf").string(); }
  fs::path userDir() const { return root_ / "xdg" / "klopf"; }

  // Starts the installed program from another directory, answers the first start's notices
  // when `firstStart`, waits for the desktop and ends the program with Alt-X and Return.
  void startAndQuit(bool firstStart) {
    TmuxSession tmux("cd '" + (root_ / "elsewhere").string() + "' && '" + program() + "'", 100, 30,
                     "KLOPF_AUDIO=null XDG_DATA_HOME='" + (root_ / "xdg").string() + "'");
    if (firstStart) {
      ASSERT_TRUE(tmux.waitFor("Return drücken", std::chrono::seconds(15))) << tmux.capture();
      tmux.sendKeys({"Enter"});
      ASSERT_TRUE(tmux.waitFor("Soundkarte reagiert", std::chrono::seconds(15))) << tmux.capture();
      tmux.sendKeys({"Enter"});
    }
    ASSERT_TRUE(tmux.waitFor("Takt  Taktliste  Optionen  Aufnehmen  Song  Hilfe", std::chrono::seconds(15)))
        << tmux.capture();
    tmux.sendKeys({"M-x"});
    ASSERT_TRUE(tmux.waitFor(std::string(65, '='))) << tmux.capture();
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(tmux.waitFor("[exit 0]")) << tmux.capture();
  }

  fs::path root_;
};

TEST_F(InstalledKlopf, WorksInItsPerUserDirectoryAndKeepsTheUsersFiles) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  startAndQuit(true);
  EXPECT_TRUE(fs::is_regular_file(userDir() / "config.tkt"));
  EXPECT_TRUE(fs::is_regular_file(userDir() / "klopf.ini"));
  EXPECT_EQ(fs::read_symlink(userDir() / "klopf"), fs::canonical(program()));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "klopf.ini"));

  const std::string ownBars =
      "014  15 00000000000000000000000000000000\r\n"
      "        99000000990000009900000099000000\r\n"
      "        X X X X X X X X X X X X X X X X \r\n";
  std::ofstream(userDir() / "config.tkt", std::ios::binary | std::ios::trunc) << ownBars;
  fs::remove(userDir() / "LEER.VOC");
  // The user's own bass drum: another sample under its name.
  fs::copy_file(userDir() / "Snare.voc", userDir() / "Bass.voc", fs::copy_options::overwrite_existing);
  // A help text as an earlier version installed it (put there by the same rule): the
  // installation check would refuse it.
  fs::create_directories(root_ / "earlier");
  std::ofstream(root_ / "earlier" / "ALLGEM.HLP", std::ios::binary) << "older\r\n";
  const CommandResult earlier = runCommand(std::string("'") + KLOPF_PROGRAMDIR + "' '" + (root_ / "earlier").string() +
                                           "' '" + userDir().string() + "'");
  ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
  ASSERT_EQ(readFile(userDir() / "ALLGEM.HLP"), "older\r\n");
  startAndQuit(false);
  EXPECT_EQ(readFile(userDir() / "config.tkt"), ownBars);
  EXPECT_EQ(readFile(userDir() / "Bass.voc"), readFile(userDir() / "Snare.voc")) << "the user's sample stays";
  EXPECT_TRUE(fs::is_regular_file(userDir() / "LEER.VOC")) << "a missing shipped file comes back";
  EXPECT_EQ(readFile(userDir() / "ALLGEM.HLP"), readFile(root_ / "prefix" / "share" / "klopf" / "ALLGEM.HLP"));
}

// The manual page names the shipped files' directory of this prefix, and comes compressed
// beside the changelog and copyright a package needs.
TEST_F(InstalledKlopf, TheManualPageNamesThePrefixItWasInstalledTo) {
  const fs::path prefix = root_ / "prefix";
  const CommandResult page = runCommand("gzip -dc '" + (prefix / "share" / "man" / "man1" / "klopf.1.gz").string() + "'");
  ASSERT_EQ(page.exitCode, 0) << page.output;
  EXPECT_NE(page.output.find(".I " + (prefix / "share" / "klopf").string() + "\n"), std::string::npos) << page.output;
  EXPECT_EQ(page.output.find("/usr/share/klopf"), std::string::npos) << page.output;
  EXPECT_NE(page.output.find(std::string("\"klopf ") + KLOPF_VERSION + "\""), std::string::npos) << page.output;
  EXPECT_EQ(page.output.find('@'), std::string::npos) << "every placeholder is filled in";
  for (const char* doc : {"changelog.gz", "copyright"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "klopf" / doc)) << doc;
  }
}

TEST(KlopfCommandLine, HelpVersionAndAnythingElse) {
  const CommandResult help = runCommand(std::string("'") + KLOPF_BINARY + "' --help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* setting : {"KLOPF_AUDIO", "KLOPF_MIDI", "KLOPF_MIDI_IN", "KLOPF_SOUNDFONT", "BLASTER", "KLOPF_PRINTER",
                              "KLOPF_TRACE", "KLOPF_CLOCK", "KLOPF_DISPLAY", "KLOPF_COLORS"}) {
    EXPECT_NE(help.output.find(setting), std::string::npos) << setting;
  }
  const CommandResult version = runCommand(std::string("'") + KLOPF_BINARY + "' --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, std::string("klopf ") + KLOPF_VERSION + "\n");
  for (const char* arguments : {"-x", "config.tkt", "--help extra"}) {
    const CommandResult other = runCommand(std::string("'") + KLOPF_BINARY + "' " + arguments);
    EXPECT_EQ(other.exitCode, 2) << arguments;
    EXPECT_EQ(std::count(other.output.begin(), other.output.end(), '\n'), 1) << other.output;
  }
}

}  // namespace
