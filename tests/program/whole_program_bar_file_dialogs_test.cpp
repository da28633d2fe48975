// Loading and starting bar files in the whole program: the file dialog typed as a user does,
// the bar file on the disk afterwards.

#include <filesystem>

#include "dialog_keys.h"
#include "text/cp437.h"
#include "common/bar_definition.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltI = 0x1700;  // the "Taktl~i~ste" menu; its first item is "Taktliste Neu"

const std::string kRock = BarLines("007", std::vector<int>(8, 0), std::vector<int>(8, 99), "XXXXXXXX") +
                          BarLines("008", std::vector<int>(8, 99), std::vector<int>(8, 0), "X X X X ");

std::string fileBar() {
  std::vector<int> snare, bass;
  for (int step = 0; step < 16; ++step) {
    snare.push_back(step % 2 == 0 ? 0 : 99);
    bass.push_back(step % 2 == 0 ? 99 : 0);
  }
  return BarLines("014", snare, bass, std::string(16, 'X'));
}

struct Seen {
  std::string barFile, bar;
};

std::function<void()> keep(Seen& seen) {
  return [&seen] {
    seen.barFile = BarFileName;
    seen.bar = BarDefinition.BarNumber;
  };
}

struct FileDialogRun {
  WholeProgram program;
  Seen seen;
  double dialogMs = 0, answerMs = 0, afterMs = 0;

  // The command's keys, the name and Return; then `more` keys before the look at the result.
  int run(std::uint16_t command, const std::string& name, std::vector<std::uint16_t> more = {}) {
    DialogKeys keys(program, kDesktopUpMs);
    keys.key(command);
    if (command == kKeyAltI) keys.key(kKeyEnter);
    keys.wait(200);
    dialogMs = keys.now();
    keys.text(name).key(kKeyEnter).wait(200);
    answerMs = keys.now();
    for (std::uint16_t key : more) keys.key(key).wait(200);
    afterMs = keys.now();
    keys.look(keep(seen)).quit();
    return program.run();
  }
};

TEST(WholeProgramBarFileDialogsTest, ANewBarFileWithANewNameHoldsExactlyTheBar014) {
  FileDialogRun r;
  const std::string shipped = ReadWholeFile(r.program.file("config.tkt"));
  ASSERT_EQ(r.run(kKeyAltI, "neu"), 0);
  EXPECT_TRUE(r.program.screenAt(r.dialogMs).shows("Neue Taktdatei :")) << r.program.screenAt(r.dialogMs).dump();
  EXPECT_EQ(ReadWholeFile(r.program.file("NEU.TKT")), fileBar());
  EXPECT_EQ(r.seen.barFile, "NEU.TKT");
  EXPECT_EQ(r.seen.bar, "014");
  EXPECT_TRUE(r.program.screenAt(r.afterMs).shows("Takt 014")) << r.program.screenAt(r.afterMs).dump();
  EXPECT_EQ(ReadWholeFile(r.program.file("config.tkt")), shipped);
}

// An existing name loads that file, with the lesson text beside it; nothing is written.
TEST(WholeProgramBarFileDialogsTest, AnExistingNameLoadsTheFileWithItsLessonText) {
  for (std::uint16_t command : {kKeyAltI, kKeyAltL}) {
    SCOPED_TRACE(command == kKeyAltI ? "Taktliste Neu" : "Taktliste Laden");
    FileDialogRun r;
    r.program.writeFile("rock.tkt", kRock);
    r.program.writeFile("rock.les", "Rock\r\nim Viervierteltakt\r\n");
    ASSERT_EQ(r.run(command, "rock"), 0);
    EXPECT_EQ(r.seen.barFile, "ROCK.TKT");
    EXPECT_EQ(r.seen.bar, "007");
    EXPECT_EQ(ReadWholeFile(r.program.file("rock.tkt")), kRock);
    const TextScreen& screen = r.program.screenAt(r.afterMs);
    EXPECT_TRUE(screen.shows("ROCK.les")) << screen.dump();
    EXPECT_TRUE(screen.shows("im Viervierteltakt")) << screen.dump();
    EXPECT_TRUE(screen.shows("Takt 007")) << screen.dump();
  }
}

TEST(WholeProgramBarFileDialogsTest, ALessonNameIsRefusedForANewBarFile) {
  FileDialogRun r;
  ASSERT_EQ(r.run(kKeyAltI, "lessonx", {kKeyEnter}), 0);
  const TextScreen& box = r.program.screenAt(r.answerMs);
  EXPECT_TRUE(box.shows(cp437::fromUtf8("Anderen Dateinamen wählen ! LESSON*.* Dateien dürfen nicht erfasst werden!")))
      << box.dump();
  EXPECT_FALSE(std::filesystem::exists(r.program.file("LESSONX.TKT")));
  EXPECT_EQ(r.seen.barFile, "config.tkt");
}

// A name of no file: the dialog says so and stays; Abbruch leaves the bar file as it was.
TEST(WholeProgramBarFileDialogsTest, LoadingANameOfNoFileIsRefusedAndCreatesNothing) {
  FileDialogRun r;
  ASSERT_EQ(r.run(kKeyAltL, "fehlt", {kKeyEnter, kKeyEsc}), 0);
  const TextScreen& box = r.program.screenAt(r.answerMs);
  EXPECT_TRUE(box.shows("Unerlaubter Dateiname.")) << box.dump();
  EXPECT_TRUE(r.program.screenAt(r.answerMs + 200).shows("Taktdatei laden :"));
  EXPECT_FALSE(std::filesystem::exists(r.program.file("FEHLT.TKT")));
  EXPECT_EQ(r.seen.barFile, "config.tkt");
  EXPECT_EQ(r.seen.bar, "014");
}

// A new bar file that cannot be made (its name leads into a directory that is not there):
// the write error, and the bar file stays the old one.
TEST(WholeProgramBarFileDialogsTest, ANewBarFileThatCannotBeCreatedChangesNothing) {
  FileDialogRun r;
  std::filesystem::create_symlink("fehlt/nirgends.tkt", r.program.file("KAPUTT.TKT"));
  ASSERT_EQ(r.run(kKeyAltI, "kaputt", {kKeyEnter}), 0);
  const TextScreen& box = r.program.screenAt(r.answerMs);
  EXPECT_TRUE(box.shows("Fehler beim Schreiben in Taktdatei")) << box.dump();
  EXPECT_EQ(r.seen.barFile, "config.tkt");
  EXPECT_EQ(r.seen.bar, "014");
  EXPECT_FALSE(r.program.screenAt(r.afterMs).shows("Fehler")) << r.program.screenAt(r.afterMs).dump();
}

}  // namespace
