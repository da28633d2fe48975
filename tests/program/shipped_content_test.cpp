// The files the program ships with: every bar file reads without a message and every bar in it
// plays as its file says; every lesson has its text; every text fits the viewer windows.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "common/can_open_file.h"
#include "bars/bar_file.h"
#include "common/playback_state.h"
#include "dos/dos_random.h"
#include "playback/millisecond_timer.h"
#include "playback/tbar_player.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"

namespace {

using program_test::FmWrites;
using program_test::MessageLog;
using program_test::ReadWholeFile;
using program_test::TracedMachine;

// Checks the shipped data directory against itself: bar files are read, played and compared with
// the FM writes they cause, lesson texts are compared with the bars of their lesson, and all texts
// are checked for line ends and width. The bar tests work through global state, so the order
// matters: BarFileName is set first, BuildBarIndex then fills BarIndex, and ReadBar puts one
// listed bar into BarDefinition. The player rolls its rows from that definition, and the played
// steps end up in the machine's trace.
const std::filesystem::path kProgramDir = KLOPF_DATA_DIR;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 0x7F would be where char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The extension is passed in capitals with its dot; ".tkt" and ".TKT" on disk both match it.
// Directory order is unspecified, so sorting keeps the order of the files the same from run to
// run.
std::vector<std::filesystem::path> ShippedFilesEndingIn(const std::string& extension) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kProgramDir)) {
    if (Upper(entry.path().extension().string()) == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Copies the listed numbers out, so that later work on them cannot alter the index. Without an
// index the list is empty.
std::vector<std::string> IndexEntries() {
  std::vector<std::string> entries;
  if (BarIndex) BarIndex->forEach([&](std::string& number) { entries.push_back(number); });
  return entries;
}

// Splits at CR LF and leaves the line ends out. Text after the last CR LF is not returned but
// fails the calling test: "a\r\nb" gives the line "a" and begin 3 against a size of 4. An empty
// text gives no lines and passes.
std::vector<std::string> DosLinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    lines.push_back(text.substr(begin, end - begin));
  }
  EXPECT_EQ(begin, text.size()) << "the last line lacks its CR LF";
  return lines;
}

// The voice code a step sounds with from the rolled rows and the hi-hat mark, DB off.
unsigned VoiceCodeOf(const TBarPlayer& player, std::size_t step) {
  // 0x20 is set even in a silent step, and the marks add their bits: a bass drum with hi-hat is
  // 0x20 | 0x10 | 0x01 = 0x31.
  return 0x20 | (player.BassRow[step] == 'B' ? 0x10 : 0) | (player.SnareRow[step] == 'S' ? 0x08 : 0) |
         (BarDefinition.HiHatMarks[step] == 'X' ? 0x01 : 0);
}

TEST(ShippedContentTest, EveryBarFileReadsWithoutAMessageAndEveryBarPlaysAsItsFileSays) {
  const auto barFiles = ShippedFilesEndingIn(".TKT");
  ASSERT_GE(barFiles.size(), 11u);  // config.tkt, ZUFALL.TKT and the nine lessons
  for (const auto& path : barFiles) {
    SCOPED_TRACE(path.filename().string());
    // A new machine for each bar file, so that its trace holds the writes of this file alone.
    TracedMachine machine;
    SetPlaybackStartValues();
    PlaybackSettings.Tempo = 220;
    PlaybackSettings.Repetitions = 1;
    SoundMode = smFm;
    dos::SetRandomSeed(12);
    InstallMillisecondTimer();
    MessageLog log;
    BarFileName = path.string();
    BuildBarIndex();
    const std::vector<std::string> numbers = IndexEntries();
    const std::vector<std::string> lines = DosLinesOf(ReadWholeFile(BarFileName));
    // A bar takes three lines, and its first is the one that does not begin with a blank. Counting
    // those gives the number of bars without using the index under test.
    const auto headers = std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return !line.empty() && line[0] != ' '; });
    EXPECT_EQ(lines.size() % 3, 0u);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(headers)) << "every bar is listed once";

    std::vector<unsigned> expectedCodes;
    TBarPlayer player;
    for (const std::string& listed : numbers) {
      SCOPED_TRACE(listed);
      // ReadBar gets a copy because it may change the number handed to it; an unchanged number
      // shows that the listed bar was found.
      std::string number = listed;
      ReadBar(number);
      EXPECT_EQ(number, listed);
      player.Init();
      PlaybackState.CurrentStep = 0;
      PlaybackState.RepeatCounter = 0;
      const auto steps = static_cast<std::size_t>(BarDefinition.LastStep + 1);
      // With one repetition, LastStep + 1 steps bring CurrentStep back to 0. The rolled rows still
      // belong to this bar afterwards and are checked below.
      for (std::size_t step = 0; step < steps; ++step) PlayNextStep(player);
      EXPECT_EQ(PlaybackState.CurrentStep, 0) << "the whole bar was played";
      for (std::size_t step = 0; step < steps; ++step) {
        const int snare = BarDefinition.SnareProbability[step], bass = BarDefinition.BassProbability[step];
        // 99 always sounds, 0 and 1 never; a bass drum that sounds takes the snare's place.
        const char sureBass = bass == 99 ? 'B' : bass <= 1 ? ' ' : player.BassRow[step];
        // The snare depends on the bass as rolled: with 99 for both, the step holds 'B' and a
        // blank snare. For probabilities from 2 to 98 the rolled mark is compared with itself,
        // since either outcome is right.
        const char sureSnare = player.BassRow[step] == 'B' || snare <= 1 ? ' ' : snare == 99 ? 'S' : player.SnareRow[step];
        EXPECT_EQ(player.BassRow[step], sureBass) << step;
        EXPECT_EQ(player.SnareRow[step], sureSnare) << step;
        expectedCodes.push_back(VoiceCodeOf(player, step));
      }
    }
    EXPECT_EQ(log.texts, std::vector<std::string>{});
    RemoveMillisecondTimer();

    // Every step keys the rhythm section with its code, then releases it with 0x20.
    std::vector<unsigned> playedCodes;
    // Key and release have to be told apart by their turn, not by their value: a silent step is
    // written as 0x20 and then 0x20 again, a bass drum with hi-hat as 0x31 and then 0x20.
    bool keyed = false;
    for (const auto& write : FmWrites(machine.finish())) {
      if (write.reg != 0xBD) continue;
      if (keyed) {
        EXPECT_EQ(write.value, 0x20u);
      } else {
        playedCodes.push_back(write.value);
      }
      keyed = !keyed;
    }
    EXPECT_EQ(playedCodes, expectedCodes);
  }
}

TEST(ShippedContentTest, EveryLessonHasItsTextAndTheTextNamesEveryBarOfTheLesson) {
  for (int lesson = 1; lesson <= 9; ++lesson) {
    const std::string base = (kProgramDir / ("LESSON" + std::to_string(lesson))).string();
    SCOPED_TRACE(base);
    ASSERT_TRUE(CanOpenFile(base + ".TKT"));
    // The lesson text is found as the viewer looks for it: the bar file's name with ".les".
    ASSERT_TRUE(CanOpenFile(base + ".les"));
    const std::string text = ReadWholeFile(base + ".LES");
    EXPECT_GT(DosLinesOf(text).size(), 10u);
    MessageLog log;
    BarFileName = base + ".TKT";
    BuildBarIndex();
    const std::vector<std::string> numbers = IndexEntries();
    EXPECT_GE(numbers.size(), 3u) << "a few bars to vary";
    // The two blanks on either side keep a number from being found inside a longer one.
    for (const std::string& number : numbers) EXPECT_NE(text.find("  " + number + "  "), std::string::npos) << number;
  }
}

// The count-in strikes the first step's hi-hat; a lesson with a bar that has none there says that
// its count-in stays silent.
TEST(ShippedContentTest, ALessonWhoseBarHasNoHiHatOnItsFirstStepSaysTheCountInIsSilent) {
  int silentLessons = 0;
  for (int lesson = 1; lesson <= 9; ++lesson) {
    const std::string base = (kProgramDir / ("LESSON" + std::to_string(lesson))).string();
    SCOPED_TRACE(base);
    MessageLog log;
    BarFileName = base + ".TKT";
    BuildBarIndex();
    bool silentBar = false;
    for (std::string number : IndexEntries()) {
      ReadBar(number);
      // One bar without a hi-hat on its first step is enough; later bars cannot turn the flag
      // back.
      silentBar = silentBar || BarDefinition.HiHatMarks[0] != 'X';
    }
    if (!silentBar) continue;
    ++silentLessons;
    const std::string text = ReadWholeFile(base + ".LES");
    // Byte 0x84 is the a-umlaut of the DOS code page. The escape ends before the h, which is no
    // hexadecimal digit.
    EXPECT_NE(text.find("Anz\x84hlen (Alt-Q) bleibt in dieser Lektion stumm"), std::string::npos);
  }
  // Without this the test would also pass if no lesson had such a bar and no text had been looked
  // at.
  EXPECT_GE(silentLessons, 1) << "the offbeat lesson";
}

// What a lesson says of how often a stroke comes is what its bar rolls: a probability p sounds
// with the chance (p - 1) / 98, and the bass drum is rolled first.
TEST(ShippedContentTest, ALessonTellsHowOftenItsStrokesComeAsTheirBarsRollThem) {
  struct Case {
    const char* lesson;
    const char* words;  // CP437, as the text ships
    const char* bar;
    int step;
    double low, high;  // the bass drum's chance at that step
  } cases[] = {
      {"LESSON3", "in etwa drei von zehn Durchg\x84ngen", "334", 1, 0.25, 0.35},
      {"LESSON3", "in etwa drei von zehn Durchg\x84ngen", "334", 9, 0.25, 0.35},
      {"LESSON3", "der Auftakt in einem von vier", "334", 15, 0.2, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lesson) + " " + c.bar + " step " + std::to_string(c.step));
    const std::string base = (kProgramDir / c.lesson).string();
    std::string text = ReadWholeFile(base + ".LES");
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
    EXPECT_NE(text.find(c.words), std::string::npos) << c.words;
    MessageLog log;
    BarFileName = base + ".TKT";
    BuildBarIndex();
    BarDefinition.BarNumber = c.bar;
    ReadBar(BarDefinition.BarNumber);
    ASSERT_TRUE(log.texts.empty()) << log.texts.front();
    const int p = BarDefinition.BassProbability[c.step];
    const double chance = p < 2 ? 0.0 : (p - 1) / 98.0;
    EXPECT_GE(chance, c.low) << p;
    EXPECT_LE(chance, c.high) << p;
  }
}

TEST(ShippedContentTest, EveryTextIsDosTextThatFitsTheViewerWindows) {
  const std::set<std::string> helpFiles = {"EDIT.HLP", "AUFN.HLP", "SONG.HLP", "START.HLP", "KLANG.HLP", "GRUESSE.HLP", "ALLGEM.HLP",
                                           "OPTIONEN.HLP", "UEBEN.HLP"};
  std::set<std::string> shippedHelp;
  auto texts = ShippedFilesEndingIn(".HLP");
  for (const auto& path : texts) shippedHelp.insert(path.filename().string());
  EXPECT_EQ(shippedHelp, helpFiles);
  for (const auto& lesson : ShippedFilesEndingIn(".LES")) texts.push_back(lesson);
  for (const auto& path : texts) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<std::string> lines = DosLinesOf(ReadWholeFile(path.string()));
    EXPECT_GT(lines.size(), 10u);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 76u) << line;  // the viewer windows show 77 columns
      EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }), 0) << line;
    }
  }
}

}  // namespace
