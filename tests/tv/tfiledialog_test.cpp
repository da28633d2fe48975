// The file dialog on a scratch directory that is the current directory: listing, choosing by
// name, by list and by directory change, and its refusals.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "text/cp437.h"
#include "tv/file_names.h"
#include "tv/history_list.h"
#include "tv/tfiledialog.h"
#include "tv/tfileinputline.h"
#include "tv/tfilelist.h"

namespace {

class FileDialog : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    previous_ = std::filesystem::current_path();
    // A parent of this process's own, so that ".." holds nothing but the test's directory.
    root_ = std::filesystem::temp_directory_path() / ("tv_file_dialog_" + std::to_string(::getpid())) /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Lessons");
    for (const char* f : {"ROCK.TKT", "funk.tkt", "song.sng"}) std::ofstream(root_ / f) << "x";
    std::ofstream(root_ / "Lessons" / "LESSON1.TKT") << "y";
    std::filesystem::current_path(root_);
    clearHistory();
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_.parent_path());
    ControlsTest::TearDown();
  }

  std::unique_ptr<TFileDialog> makeDialog() {
    return std::make_unique<TFileDialog>("*.tkt", "Taktdatei laden :", "~N~ame", fdOKButton, 100);
  }
  // Runs the dialog on `name` with the keys given; the screen seen before every event is
  // searched for `look`.
  std::uint16_t run(std::string& name, std::initializer_list<std::uint16_t> keys, std::string_view look = {}) {
    EXPECT_TRUE(stuff(keys));
    app().beforeEvent = [&, look] {
      if (!look.empty() && screen().find(look) != std::string::npos) seen = true;
    };
    TDataRecord rec{name};
    const std::uint16_t result = app().executeDialog(makeDialog(), &rec);
    name = std::get<std::string>(rec[0]);
    return result;
  }
  bool seen = false;
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

TEST_F(FileDialog, ListsMatchingFilesThenDirectories) {
  auto dialog = makeDialog();
  const TFileCollection& files = dialog->fileList->files();
  ASSERT_EQ(files.count(), 4);
  EXPECT_EQ(dialog->fileList->getText(0, 30), "ROCK.TKT");
  EXPECT_EQ(dialog->fileList->getText(1, 30), "funk.tkt");
  EXPECT_EQ(dialog->fileList->getText(2, 30), "Lessons\\");
  EXPECT_EQ(dialog->fileList->getText(3, 30), "..\\");
  EXPECT_EQ(dialog->fileName->data, "*.tkt");
  EXPECT_TRUE(dialog->fileName->getState(sfSelected));
}

TEST_F(FileDialog, DrawsItsControls) {
  TFileDialog* shown = desktop().insert(makeDialog());
  const std::string s = screen();
  EXPECT_NE(s.find("Taktdatei laden :"), std::string::npos);
  EXPECT_NE(s.find("Name"), std::string::npos);
  EXPECT_NE(s.find("Files"), std::string::npos);
  EXPECT_NE(s.find("ROCK.TKT"), std::string::npos);
  EXPECT_NE(s.find("Lessons\\"), std::string::npos);
  EXPECT_NE(s.find("Abbruch"), std::string::npos);
  EXPECT_NE(s.find(" OK "), std::string::npos);
  EXPECT_NE(s.find("\xDE\x19\xDD"), std::string::npos);  // the history button
  desktop().destroy(shown);
}

TEST_F(FileDialog, ATypedNameGetsTheWildcardsExtension) {
  std::string name = "*.tkt";
  EXPECT_EQ(run(name, {'r', 'o', 'c', 'k', kbEnter}), cmOK);
  EXPECT_EQ(name, "ROCK.TKT");
  EXPECT_EQ(historyCount(100), 1);
  EXPECT_EQ(historyStr(100, 0), "rock");
}

TEST_F(FileDialog, ANewNameInAnExistingDirectoryIsAccepted) {
  std::string name = "*.tkt";
  EXPECT_EQ(run(name, {'l', 'e', 's', 's', 'o', 'n', 's', '\\', 'a', kbEnter}), cmOK);
  EXPECT_EQ(name, "LESSONS/A.TKT");
}

TEST_F(FileDialog, ANameOutsideTheCurrentDirectoryComesAsAFullPath) {
  std::string name = "*.tkt";
  EXPECT_EQ(run(name, {'.', '.', '\\', 'x', kbEnter}), cmOK);
  const std::string parent = fexpand("", cp437::fromUtf8(root_.parent_path().string()) + "/");
  EXPECT_EQ(name, parent + "X.TKT");
  EXPECT_EQ(name.front(), '/');
}

TEST_F(FileDialog, ChoosesFromTheList) {
  std::string name = "*.tkt";
  // Tab to the list, Down to the second file: the name line follows; Enter takes it.
  EXPECT_EQ(run(name, {kbTab, kbDown, kbEnter}), cmOK);
  EXPECT_EQ(name, "FUNK.TKT");
}

TEST_F(FileDialog, TypingInTheListFindsAnEntry) {
  auto dialog = makeDialog();
  TFileDialog* shown = desktop().insert(std::move(dialog));
  shown->fileList->select();
  sendText(*shown, "le");
  EXPECT_EQ(shown->fileList->focused, 2);  // "Lessons\"
  EXPECT_EQ(shown->fileName->data, "Lessons\\*.tkt");
  sendText(*shown, "x");  // no entry begins with "lex": the focus stays
  EXPECT_EQ(shown->fileList->focused, 2);
  send(*shown, kbBack);
  send(*shown, kbBack);
  sendText(*shown, "F");
  EXPECT_EQ(shown->fileList->focused, 1);  // "funk.tkt", letters in any case
  desktop().destroy(shown);
}

TEST_F(FileDialog, SpaceOnTheListChoosesToo) {
  std::string name = "*.tkt";
  EXPECT_EQ(run(name, {kbTab, ' '}), cmOK);
  EXPECT_EQ(name, "ROCK.TKT");
}

TEST_F(FileDialog, ADirectoryOpensInsteadOfClosing) {
  std::string name = "*.tkt";
  // Down twice reaches "Lessons\"; Enter lists it (the name line shows "Lessons\*.tkt" on the
  // way); the list keeps the focus on its first file, which Enter then takes.
  EXPECT_EQ(run(name, {kbTab, kbDown, kbDown, kbEnter, kbEnter}, "Lessons\\*.tkt"), cmOK);
  EXPECT_TRUE(seen);
  EXPECT_EQ(name, "LESSONS/LESSON1.TKT");
}

TEST_F(FileDialog, ATypedWildcardFiltersTheList) {
  std::string name = "*.tkt";
  EXPECT_EQ(run(name, {'*', '.', 's', 'n', 'g', kbEnter, kbEnter}), cmOK);
  EXPECT_EQ(name, "SONG.SNG");
}

struct RefusalCase {
  const char* name;
  std::vector<std::uint16_t> typed;
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FileDialogRefusals : public FileDialog, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FileDialogRefusals, SayWhyAndStayOpen) {
  std::string name = "*.tkt";
  for (std::uint16_t k : GetParam().typed) ASSERT_TRUE(dos::StuffKey(k));
  // Enter: refused with the message; Enter closes the box; Esc then cancels the dialog.
  EXPECT_EQ(run(name, {kbEnter, kbEnter, kbEsc}, GetParam().message), cmCancel);
  EXPECT_TRUE(seen);
  EXPECT_EQ(name, "*.tkt");  // a cancelled dialog leaves the name alone
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogRefusals,
    ::testing::Values(RefusalCase{"MissingDirectory", {'n', 'o', '\\', '*', '.', 't', 'k', 't'}, "Falsches Laufwerk oder Verzeichnis."},
                      RefusalCase{"BadCharacter", {'a', '+', 'b'}, "Unerlaubter Dateiname."},
                      RefusalCase{"NameInAMissingDirectory", {'n', 'o', '\\', 'x'}, "Unerlaubter Dateiname."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialog, TooManyFilesIsSaidAndTheFirstAreShown) {
  auto dialog = makeDialog();
  dialog->fileList->maxFiles = 2;
  ASSERT_TRUE(stuff({kbEnter}));  // answers the box
  app().beforeEvent = [&] { seen = seen || screen().find("Too many files.") != std::string::npos; };
  dialog->fileList->readDirectory("*.tkt");
  EXPECT_TRUE(seen);
  EXPECT_EQ(dialog->fileList->range, 2);
}

TEST_F(FileDialog, HistoryListOffersEarlierNames) {
  historyAdd(100, "funk");
  std::string name = "*.tkt";
  // Down on the name line opens history list 100 (newest first: the line's own "*.tkt", then
  // "funk", which is focused); Enter takes it, Enter confirms the dialog.
  EXPECT_EQ(run(name, {kbDown, kbEnter, kbEnter}), cmOK);
  EXPECT_EQ(name, "FUNK.TKT");
}

}  // namespace
