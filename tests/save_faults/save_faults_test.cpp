// Saving under faults. Every write path (a bar replaced, a bar added, a bar deleted, the start
// settings written, a song saved, the bar list printed to the printer file, the practice
// settings written, a line added to the practice log and hits to the timing file) runs in a
// forked child whose file system calls meet a fault at one step:
// the child killed there or ended by another signal, the call refused, the disk full from that
// write on, or a file size limit. Step after step, each run must leave the old file or the new
// one complete on disk (never neither, never a mix), no temporary file (only a SIGKILL may
// leave one, which the next save clears), and, where the save did not happen, the write error
// message (in a box, on the text screen, or for the log and timing file a line on the standard
// error output). A bar file that is a symbolic link is replaced through its target; a
// directory the user may not write to gives the message and loses nothing.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/bar_definition.h"
#include "bars/bar_file.h"
#include "app/practice_log.h"
#include "app/practice_timing_file.h"
#include "bars/bar_list_printing.h"
#include "common/practice_settings.h"
#include "config/practice_settings_file.h"
#include "config/start_settings.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "support/file_call_faults.h"
#include "program_test_support.h"
#include "songs/song_file.h"
#include "songs/song_table.h"
#include "sound/sound_mode.h"

namespace {

namespace fs = std::filesystem;
using file_faults::Fault;
using program_test::DosLines;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

constexpr const char* kBarFile = "BARS.TKT";
constexpr const char* kBarWriteError = "Fehler beim Schreiben in Taktdatei";
constexpr const char* kSettingsWriteError = "Fehler beim Schreiben in klopf.ini";
constexpr const char* kSongWriteError = "Fehler beim Schreiben in Songdatei";
constexpr const char* kPrinterError = "Fehler beim Drucken: Drucker LPT1 nicht bereit !";
constexpr const char* kPrinterFile = "LPT1.TXT";
constexpr const char* kPracticeSettingsWriteError = "Fehler beim Schreiben in ueben.ini";
constexpr const char* kPracticeLogWriteError = "klopf: the practice log ueben.log cannot be written";
constexpr const char* kTimingFile = "hits.csv";
constexpr const char* kTimingFileWriteError = "klopf: KLOPF_TIMING=\"hits.csv\": the hit timings cannot be written";

// Two hits of a playback as the timing file takes them.
std::vector<TimedHit> TwoHits() {
  TimedHit early;
  early.At = 1'250'000'000;
  early.OffsetMs = -12.5;
  early.Step = 4;
  early.BarNumber = "014";
  early.Tempo = 80;
  TimedHit late = early;
  late.Drum = 'S';
  late.At = 1'500'000'000;
  late.OffsetMs = 7;
  return {early, late};
}
constexpr std::uint16_t kReturnKey = 0x1C0D;

// A child's exit codes.
constexpr int kNoMessage = 0;
constexpr int kWriteErrorShown = 10;
constexpr int kSetUpFailed = 20;

std::string BarLines(const std::string& number) {
  std::string line1(kDefaultBarLine1);
  line1.replace(0, 3, number);
  return DosLines({line1, std::string(kDefaultBarLine2), std::string(kDefaultBarLine3)});
}

const std::string kOldBarFile = BarLines("014") + BarLines("100") + BarLines("200");
// The content of a file that is not there.
const std::string kAbsent = "(no file)";

std::string FileContent(const fs::path& file) { return fs::exists(file) ? ReadWholeFile(file.string()) : kAbsent; }

// Loads a bar of the bar file into BarDefinition.
void LoadBar(const std::string& number) {
  BarFileName = kBarFile;
  BuildBarIndex();
  std::string n = number;
  ReadBar(n);
  BarDefinition.BarNumber = n;
}

struct WritePath {
  const char* what;
  const char* file;                 // the file it changes
  std::vector<const char*> others;  // files it may leave beside it
  const char* tempFile;             // its copy, which only a killed run may leave (the next save clears it)
  const char* writeError;           // the message, in a box or on the text screen, of a save that did not happen
  std::string oldContent;  // kAbsent: the path makes the file
  std::function<void()> prepare;  // in the child, before the faults are armed
  std::function<void()> write;
  bool appends = false;  // the new content is the old one and what the path adds to it
};

const std::vector<WritePath>& WritePaths() {
  static const std::vector<WritePath> paths = {
      {"a bar replaced", kBarFile, {}, "~taktdat.tmp", kBarWriteError, kOldBarFile,
       [] {
         LoadBar("100");
         BarDefinition.SnareProbability[0] = 42;
       },
       [] { SaveCurrentBar(); }},
      {"a bar added", kBarFile, {}, "~taktdat.tmp", kBarWriteError, kOldBarFile,
       [] {
         LoadBar("100");
         BarDefinition.BarNumber = "300";
         BarDefinition.BassProbability[3] = 7;
       },
       [] { SaveCurrentBar(); }},
      {"a bar deleted", kBarFile, {}, "~taktdat.tmp", kBarWriteError, kOldBarFile, [] { LoadBar("014"); }, [] { DeleteBar("100"); }},
      // Written at a first start, when there is none (a later one keeps the former file as the
      // ".OLD" twin); its failure is a text line that waits for Return.
      {"the start settings written", "klopf.ini", {"klopf.OLD"}, "~klopf.tmp", kSettingsWriteError, kAbsent,
       [] {
         BarFileName = kBarFile;
         SoundMode = smSpeaker;
         StartSettings.MidiProgram = 5;
       },
       [] { WriteStartSettings("klopf.ini"); }},
      {"a song saved", "ROCK.SNG", {}, "~songdat.tmp", kSongWriteError, DosLines({"0142120", "1001 90"}),
       [] {
         ClearSongEditFields();
         SongEditFields[0] = {"014", "3", "130"};
         SongEditFields[1] = {"200", "1", "90"};
         SongEditFields[2] = {"100", "2", "110"};
       },
       [] { SaveSongFile("ROCK.SNG"); }},
      // The printout is added to the former ones of the printer file.
      {"the bar list printed to the printer file", kPrinterFile, {}, "~lpt1.tmp", kPrinterError,
       DosLines({"an earlier printout"}),
       [] {
         ::setenv("KLOPF_PRINTER", kPrinterFile, 1);
         LoadBar("014");
       },
       [] { PrintBarList(); },
       true},
      {"the practice settings written", "ueben.ini", {}, "~uebini.tmp", kPracticeSettingsWriteError,
       DosLines({"[Schlaege]", "Messen=N"}), [] { PracticeSettings.TimeHits = true; },
       [] { WritePracticeSettings("ueben.ini"); }},
      // A line of a playback added to the earlier ones.
      {"a line added to the practice log", "ueben.log", {}, "~ueblog.tmp", kPracticeLogWriteError,
       DosLines({"2027-01-04 12:43;014 (config.tkt);80;10;+5.0;9.9;61"}), [] {},
       [] { AddToPracticeLog("ueben.log", {"2027-01-05 09:00", "014 (config.tkt)", "80", 6, -4.7, 23.1, 33}); },
       true},
      {"hits added to the timing file", kTimingFile, {}, "~hits.tmp", kTimingFileWriteError,
       "time_s,drum,bar,step,offset_ms,tempo,gap\n0.1000,B,014,0,1.000,80,0\n",
       [] { ::setenv("KLOPF_TIMING", kTimingFile, 1); }, [] { AddToTimingFile(TwoHits(), 1'000'000'000); }, true},
  };
  return paths;
}

// Whether a row of the text screen holds the text.
bool TextScreenShows(const std::string& text) {
  const std::uint8_t* video = dos::TextVideoMemory();
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < dos::kTextColumns; ++column) line += static_cast<char>(video[2 * (row * dos::kTextColumns + column)]);
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Whether what the child wrote to the standard error output (read from the pipe's end
// `errors`) holds the text.
bool StandardErrorShows(int errors, const std::string& text) {
  std::fflush(stderr);
  std::string written;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(errors, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<std::size_t>(n));
  return written.find(text) != std::string::npos;
}

// The child's PC in text mode, a Return waiting for a message that waits for one.
void SwitchOnChildMachine() {
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  dos::SetVideoMode(3);
  dos::StuffKey(kReturnKey);
}

struct Outcome {
  int signal = 0;  // the signal that ended the child
  bool killed = false;  // by SIGKILL, which no handler sees
  int exitCode = -1;
};

// Runs the path in a child in `dir` with the fault armed; `inChild` runs first (limits, users).
Outcome RunChild(const WritePath& path, const fs::path& dir, Fault fault, int step,
                 const std::function<void()>& inChild = {}, int signal = SIGKILL) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(kSetUpFailed);
    const rlimit noCore{0, 0};  // a signal that dumps core leaves no core file beside the files
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (inChild) inChild();
    program_test::MessageLog log(true);
    SwitchOnChildMachine();
    path.prepare();
    log.texts.clear();
    // A pipe, which no file size limit holds, takes what the child writes to its standard error.
    int errors[2] = {-1, -1};
    if (::pipe2(errors, O_NONBLOCK) != 0 || ::dup2(errors[1], STDERR_FILENO) < 0) ::_exit(kSetUpFailed);
    file_faults::Arm(fault, step, signal);
    path.write();
    file_faults::Disarm();
    const bool shown = std::find(log.texts.begin(), log.texts.end(), path.writeError) != log.texts.end() ||
                       TextScreenShows(path.writeError) || StandardErrorShows(errors[0], path.writeError);
    ::_exit(shown ? kWriteErrorShown : kNoMessage);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome outcome;
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.killed = outcome.signal == SIGKILL;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

void PutOldFiles(const WritePath& path, const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  if (path.oldContent != kAbsent) WriteWholeFile((dir / path.file).string(), path.oldContent);
  if (std::string(path.file) != kBarFile) WriteWholeFile((dir / kBarFile).string(), kOldBarFile);
}

std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a save without faults leaves, and how many file calls it makes.
struct Reference {
  std::string newContent;
  int calls = 0;
  int writes = 0;
};

Reference MakeReference(const WritePath& path) {
  ScratchDir dir;
  Reference reference;
  for (const Fault counting : {Fault::None, Fault::DiskFull}) {
    PutOldFiles(path, dir.path());
    // A count that stops nothing: the step lies beyond every call.
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(kSetUpFailed);
      program_test::MessageLog log(true);
      SwitchOnChildMachine();
      path.prepare();
      file_faults::Arm(counting, 1 << 30);
      path.write();
      const int counted = file_faults::Counted();
      file_faults::Disarm();
      ::_exit(std::min(counted, 200));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    (counting == Fault::None ? reference.calls : reference.writes) = WEXITSTATUS(status);
  }
  reference.newContent = FileContent(dir.path() / path.file);
  EXPECT_NE(reference.newContent, path.oldContent) << path.what;
  return reference;
}

// The checks after one faulted run: old or new in full, nothing else behind (a killed run cannot
// remove its copy), the message where the save did not happen.
void CheckAfterFault(const WritePath& path, const Reference& reference, const fs::path& dir, const Outcome& outcome,
                     const std::string& what) {
  ASSERT_TRUE(outcome.signal != 0 || outcome.exitCode == kNoMessage || outcome.exitCode == kWriteErrorShown)
      << what << ": the child ended with " << outcome.exitCode;
  const std::string content = FileContent(dir / path.file);
  const bool isOld = content == path.oldContent;
  const bool isNew = content == reference.newContent;
  EXPECT_TRUE(isOld || isNew) << what << ": the file holds neither the old nor the new content:\n" << content;
  std::vector<std::string> allowed = {path.file, kBarFile};
  if (outcome.killed) allowed.push_back(path.tempFile);
  for (const char* other : path.others) {
    allowed.push_back(other);
    // The backup holds a former content in full (the new one after a save that came through).
    if (fs::exists(dir / other)) {
      const std::string backup = ReadWholeFile((dir / other).string());
      EXPECT_TRUE(backup == path.oldContent || backup == reference.newContent) << what << ": " << other << ":\n" << backup;
    }
  }
  for (const std::string& name : FileNames(dir)) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << what << ": left behind: " << name;
  }
  if (isOld && outcome.signal == 0) {
    EXPECT_EQ(outcome.exitCode, kWriteErrorShown) << what << ": the save failed without the write error message";
  }
}

struct FaultCase {
  const char* what;
  Fault fault;
  int signal = SIGKILL;
};

TEST(SaveFaultsTest, EveryStepKilledRefusedOrOnAFullDiskLeavesTheOldOrTheNewFileWhole) {
  const FaultCase faults[] = {
      {"killed before call", Fault::Kill},
      {"SIGINT before call", Fault::Kill, SIGINT},
      {"SIGTERM before call", Fault::Kill, SIGTERM},
      {"SIGQUIT before call", Fault::Kill, SIGQUIT},
      {"refused call", Fault::Refuse},
      {"disk full from write", Fault::DiskFull},
  };
  for (const WritePath& path : WritePaths()) {
    const Reference reference = MakeReference(path);
    ASSERT_GT(reference.calls, 0) << path.what;
    ScratchDir dir;
    for (const FaultCase& f : faults) {
      const int steps = f.fault == Fault::DiskFull ? reference.writes : reference.calls;
      for (int step = 1; step <= steps; ++step) {
        const std::string what = std::string(path.what) + ", " + f.what + " " + std::to_string(step);
        PutOldFiles(path, dir.path());
        const Outcome outcome = RunChild(path, dir.path(), f.fault, step, {}, f.signal);
        if (f.fault == Fault::Kill) {
          EXPECT_EQ(outcome.signal, f.signal) << what << ": the signal did not end the save";
        }
        CheckAfterFault(path, reference, dir.path(), outcome, what);
        if (outcome.signal != 0) {
          // Whatever a killed save left, the next save completes and leaves nothing behind; one
          // that adds to the file adds to what the killed one left.
          WritePath pathAgain = path;
          Reference referenceAgain = reference;
          if (path.appends) {
            pathAgain.oldContent = FileContent(dir.path() / path.file);
            referenceAgain.newContent = pathAgain.oldContent + reference.newContent.substr(path.oldContent.size());
          }
          const Outcome again = RunChild(path, dir.path(), Fault::None, 1 << 30);
          EXPECT_EQ(FileContent(dir.path() / path.file), referenceAgain.newContent) << what << ", then saved again";
          CheckAfterFault(pathAgain, referenceAgain, dir.path(), again, what + ", then saved again");
        }
      }
    }
  }
}

TEST(SaveFaultsTest, AFileSizeLimitFailsTheWriteWithoutEndingTheProgram) {
  for (const WritePath& path : WritePaths()) {
    const Reference reference = MakeReference(path);
    ScratchDir dir;
    const rlim_t largest = std::max(reference.newContent.size(), path.oldContent.size()) + 1;
    for (rlim_t limit = 0; limit <= largest; limit += 13) {
      const std::string what = std::string(path.what) + ", file size limit " + std::to_string(limit);
      PutOldFiles(path, dir.path());
      const Outcome outcome = RunChild(path, dir.path(), Fault::None, 1 << 30, [limit] {
        std::signal(SIGXFSZ, SIG_IGN);  // as the program does at start
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
      });
      EXPECT_FALSE(outcome.killed) << what;
      CheckAfterFault(path, reference, dir.path(), outcome, what);
    }
  }
}

TEST(SaveFaultsTest, ABarFileThatIsALinkIsReplacedThroughItsTarget) {
  const WritePath& path = WritePaths()[0];
  const Reference reference = MakeReference(path);
  ScratchDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory(dir.path() / "work");
  WriteWholeFile((dir.path() / "real" / kBarFile).string(), kOldBarFile);
  ::chmod((dir.path() / "real" / kBarFile).c_str(), 0640);
  fs::create_symlink(fs::path("..") / "real" / kBarFile, dir.path() / "work" / kBarFile);
  const Outcome outcome = RunChild(path, dir.path() / "work", Fault::None, 1 << 30);
  EXPECT_EQ(outcome.exitCode, kNoMessage);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "work" / kBarFile));
  EXPECT_EQ(ReadWholeFile((dir.path() / "real" / kBarFile).string()), reference.newContent);
  EXPECT_EQ(FileNames(dir.path() / "real"), std::vector<std::string>{kBarFile});
  EXPECT_EQ(FileNames(dir.path() / "work"), std::vector<std::string>{kBarFile});
  struct stat info {};
  ::stat((dir.path() / "real" / kBarFile).c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
}

TEST(SaveFaultsTest, ADirectoryTheUserMayNotWriteToGivesTheMessageAndLosesNothing) {
  ScratchDir dir;
  // The directory and file readable by everyone, writable by their owner only; a root test run
  // writes as the user nobody, whom the permissions hold.
  const bool asRoot = ::geteuid() == 0;
  for (const WritePath& path : WritePaths()) {
    PutOldFiles(path, dir.path());
    ::chmod(dir.path().c_str(), asRoot ? 0755 : 0555);
    ::chmod((dir.path() / path.file).c_str(), asRoot ? 0644 : 0444);
    const Outcome outcome = RunChild(path, dir.path(), Fault::None, 1 << 30, [asRoot] {
      if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kSetUpFailed);
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(outcome.exitCode, kWriteErrorShown) << path.what;
    EXPECT_EQ(FileContent(dir.path() / path.file), path.oldContent) << path.what;
    std::vector<std::string> names = {kBarFile};
    if (path.oldContent != kAbsent && std::string(path.file) != kBarFile) names.push_back(path.file);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FileNames(dir.path()), names) << path.what;
  }
}

}  // namespace
