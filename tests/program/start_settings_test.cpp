// The start settings file: reading by its format rules, the messages for bad integer values,
// writing at a first start.

#include "config/start_settings.h"

#include <sys/resource.h>

#include <csignal>

#include "common/bar_definition.h"
#include "config/first_start.h"
#include "config/hex_setting.h"
#include "config/settings_lines.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/file_replacement.h"
#include "common/text_file.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"

namespace {

using program_test::DosLines;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

// The BIOS form of a key: scan code 0x1C in the high byte, carriage return 0x0D in the low byte.
constexpr std::uint16_t kReturnKey = 0x1C0D;

// The text screen's rows that hold something, right blanks removed.
std::vector<std::string> ScreenLines() {
  // Rows come back top to bottom without their row numbers, so two screens that differ just in
  // blank rows compare equal.
  std::vector<std::string> lines;
  const std::uint8_t* video = dos::TextVideoMemory();
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string line;
    // A text cell is two bytes, the character and then its colour attribute, so only even offsets
    // are read. With 80 columns, row 1 column 0 is at byte 2 * (1 * 80 + 0) = 160.
    for (int column = 0; column < dos::kTextColumns; ++column) line += static_cast<char>(video[2 * (row * dos::kTextColumns + column)]);
    // The explicit count 2 makes the zero byte part of the set; as a plain C string the set would
    // end after the blank. For a row of nothing but blanks the search gives npos, npos + 1 is 0,
    // and the whole line is erased.
    line.erase(line.find_last_not_of(" \0", std::string::npos, 2) + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The settings, the sound mode, the bar file name and the text screen are global, so the fixture
// resets them around each test. The tests compare the whole screen, which means that text left
// from an earlier case would make them fail.
class StartSettingsTest : public ::testing::Test {
 protected:
  // The tests that loop over a table also call this by hand before each case, since googletest
  // calls it once per test. It must therefore stay repeatable, and setting mode 3 again must leave
  // an empty screen. It does not touch the scratch directory.
  void SetUp() override {
    StartSettings = StartSettingsRecord{};
    SoundMode = 0;
    BarFileName.clear();
    dos::SetVideoMode(3);
  }
  // The hooks are global function objects: one left in place would change the result of the next
  // test.
  void TearDown() override {
    SetSoundCardDetection(nullptr);
    dos::SetReplacementFault(nullptr);
  }

  // Overwrites the file of the case before. A message waits for Return, so a test that expects
  // messages must put that many keys into the keyboard buffer before it calls this.
  void read(const std::vector<std::string>& lines) {
    WriteWholeFile(dir.file("klopf.ini"), DosLines(lines));
    ReadStartSettings(dir.file("klopf.ini"));
  }

  program_test::TracedMachine machine;
  // Each test gets its own directory, but the cases of one test share it, and so they find the
  // files of the cases before them.
  ScratchDir dir;
};

TEST_F(StartSettingsTest, HexadecimalValues) {
  struct Case {
    const char* text;
    std::uint16_t value;
  };
  // At most four digits count after the X: 0X12345 gives 0x1234, and 0X00220 gives 0x0022 because
  // its leading zeros use up two of the four. The 0 before the x may be missing, the x may not,
  // and a leading blank makes the value 0.
  for (const Case c : {Case{"0X0220", 0x220}, Case{"0x220", 0x220}, Case{"x7", 7}, Case{"0X12345", 0x1234}, Case{"0X00220", 0x22},
                       Case{"220", 0}, Case{"", 0}, Case{" 0X0220", 0}, Case{"0X0g", 0}, Case{"0Xfe", 0xFE}}) {
    EXPECT_EQ(ParseHexSetting(c.text), c.value) << c.text;
  }
  // The output has four padded upper-case digits, which is just what ParseHexSetting takes, so a
  // 16-bit value survives being written and read back.
  EXPECT_EQ(FormatHexSetting(0x220), "0X0220");
  EXPECT_EQ(FormatHexSetting(0xBEEF), "0XBEEF");
}

// One row holds the lines of a settings file and the complete state expected after reading them.
// Each entry in messages also stands for one Return that the reading uses up.
struct ReadCase {
  const char* name;
  std::vector<std::string> lines;
  std::int16_t soundMode;
  std::uint16_t port;
  std::uint8_t irq;
  std::int16_t hiHat;
  std::int16_t speakerVocDelay;
  std::string barFile;
  std::vector<std::string> messages;  // on the text screen
};

// The numbers tell a missing key from a bad one: without M_HH the hi-hat keeps the 0 from SetUp,
// with an unreadable M_HH it becomes 42 and a message appears. A missing SpeakerVocDelay gives 200
// silently. Port and Sound are told when missing as well, and Port's message stands above Sound's.
// For the IRQ, 0x0105 & 0xFF is 5.
const ReadCase kReadCases[] = {
    {"a section Midi before SBSlot is found", {"[Midi]", "M_HH=40", "[SBSlot]", "Sound=SPEAKER", "Port=0X0240"}, smSpeaker, 0x240,
     0, 40, 200, "", {}},
    {"keys are looked for in their own section only", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Other]", "M_HH=40", "[Midi]", "M_BD=35"},
     smFm, 0x220, 0, 0, 200, "", {}},
    {"a lower-case sound word selects its mode", {"[SBSlot]", "Sound=voc", "Port=0X0220"}, smVoc, 0x220, 0, 0, 200, "", {}},
    {"a sound word with a trailing blank is told and gives FM", {"[SBSlot]", "Sound=VOC ", "Port=0X0220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Sound"}},
    {"a sound word that names no mode is told and gives FM", {"[SBSlot]", "Sound=VOX", "Port=0X0220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Sound"}},
    {"an empty sound word is told and gives FM", {"[SBSlot]", "Sound=", "Port=0X0220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Sound"}},
    {"a lower-case sound key is no sound line", {"[SBSlot]", "sound=FM", "Port=0X0220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Sound"}},
    {"a line that contains the key's text is its line", {"[SBSlot]", "Soundkarte=SB16", "Sound=SPEAKER", "Port=0X0220"}, smFm, 0x220, 0,
     0, 200, "", {"Fehler in klopf.ini : Sound"}},
    {"IRQ keeps its low 8 bits", {"[SBSlot]", "IRQ=0X0105", "Sound=FM", "Port=0X0220"}, smFm, 0x220, 5, 0, 200, "", {}},
    {"a port without 0X is no card address: told, 0x220", {"[SBSlot]", "Sound=FM", "Port=220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Port"}},
    {"a port between the card addresses is told", {"[SBSlot]", "Sound=FM", "Port=0X0225"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Port"}},
    {"a port beyond the card addresses is told", {"[SBSlot]", "Sound=FM", "Port=0X0300"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : Port"}},
    {"the lowest card address is read", {"[SBSlot]", "Sound=FM", "Port=0X0210"}, smFm, 0x210, 0, 0, 200, "", {}},
    {"the highest card address is read", {"[SBSlot]", "Sound=FM", "Port=0x280"}, smFm, 0x280, 0, 0, 200, "", {}},
    {"a file without card section is told for port and sound", {"[Midi]", "M_HH=40"}, smFm, 0x220, 0, 40, 200, "",
     {"Fehler in klopf.ini : Port", "Fehler in klopf.ini : Sound"}},
    {"a value with a trailing blank is told and takes the default", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Midi]", "M_HH=42 "}, smFm,
     0x220, 0, 42, 200, "", {"Fehler in klopf.ini : M_HH"}},
    {"a leading blank is allowed", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Midi]", "M_HH= 40"}, smFm, 0x220, 0, 40, 200, "", {}},
    {"a bad delay is told and gives 200", {"[SBSlot]", "SpeakerVocDelay=lang", "Sound=FM", "Port=0X0220"}, smFm, 0x220, 0, 0, 200, "",
     {"Fehler in klopf.ini : SpeakerVocDelay"}},
    {"a delay is read", {"[SBSlot]", "SpeakerVocDelay=-5", "Sound=FM", "Port=0X0220"}, smFm, 0x220, 0, 0, -5, "", {}},
    {"missing MIDI keys keep 0 without a message", {"[SBSlot]", "Sound=MIDI", "Port=0X0220"}, smMidi, 0x220, 0, 0, 200, "", {}},
    {"a bar file name keeps what follows the first =", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Files]", "Config=a=b.tkt"}, smFm,
     0x220, 0, 0, 200, "a=b.tkt", {}},
    {"a bar file name is cut to 79", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Files]", "Config=" + std::string(90, 'n')}, smFm, 0x220,
     0, 0, 200, std::string(79, 'n'), {}},
    {"a key line without = is its own value", {"[SBSlot]", "Sound=FM", "Port=0X0220", "[Midi]", "M_HH"}, smFm, 0x220, 0, 42, 200, "",
     {"Fehler in klopf.ini : M_HH"}},
    {"a second header of a section does not count", {"[SBSlot]", "[Files]", "[SBSlot]", "Sound=FM", "Port=0X0220"}, smFm, 0x220, 0, 0,
     200, "", {"Fehler in klopf.ini : Port", "Fehler in klopf.ini : Sound"}},
};

TEST_F(StartSettingsTest, ReadCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // Without this, a key missing in this case would show the value that the case before had read.
    SetUp();
    // One Return per expected message; the KeyWaiting check below fails when fewer messages than
    // expected were shown.
    for (std::size_t i = 0; i < c.messages.size(); ++i) dos::StuffKey(kReturnKey);
    read(c.lines);
    EXPECT_EQ(SoundMode.load(), c.soundMode);
    EXPECT_EQ(StartSettings.SbPort, c.port);
    EXPECT_EQ(StartSettings.SbIrq, c.irq);
    EXPECT_EQ(StartSettings.MidiNoteHiHat, c.hiHat);
    EXPECT_EQ(StartSettings.SpeakerVocDelay, c.speakerVocDelay);
    EXPECT_EQ(BarFileName, c.barFile);
    EXPECT_EQ(ScreenLines(), c.messages);
    EXPECT_FALSE(dos::KeyWaiting());  // every message waited for its Return
    // The list of lines is a global work area that has to be empty again once reading is done.
    EXPECT_TRUE(SettingsLines.empty());
  }
}

// A MIDI program or note goes out as one data byte: only 0..127 can be one.
TEST_F(StartSettingsTest, MidiValuesOutside0To127AreBadValues) {
  struct Case {
    const char* key;
    const char* value;
    // A pointer to member lets one loop check a different field in each row.
    std::int16_t StartSettingsRecord::*field;
    std::int16_t expected;
    bool told;
  };
  // A refused value is replaced by the default of its own key: 0 for the program, 35 for the bass,
  // 38 for the snare, 42 for the hi-hat. The limits 0 and 127 themselves are accepted, and $7F is
  // 127 in Pascal's hexadecimal notation.
  const Case cases[] = {
      {"PROGRAMM_NR", "200", &StartSettingsRecord::MidiProgram, 0, true},
      {"PROGRAMM_NR", "127", &StartSettingsRecord::MidiProgram, 127, false},
      {"M_BD", "-1", &StartSettingsRecord::MidiNoteBass, 35, true},
      {"M_BD", "0", &StartSettingsRecord::MidiNoteBass, 0, false},
      {"M_SNARE", "128", &StartSettingsRecord::MidiNoteSnare, 38, true},
      {"M_HH", "$7F", &StartSettingsRecord::MidiNoteHiHat, 127, false},
      {"M_HH", "-32768", &StartSettingsRecord::MidiNoteHiHat, 42, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    SetUp();
    if (c.told) dos::StuffKey(kReturnKey);
    // 99 is not expected in any row, so a field that the reading left alone is noticed. It has to
    // be set after SetUp, which replaces the whole record.
    StartSettings.*c.field = 99;
    read({"[SBSlot]", "Sound=MIDI", "Port=0X0220", "[Midi]", std::string(c.key) + "=" + c.value});
    EXPECT_EQ(StartSettings.*c.field, c.expected);
    EXPECT_EQ(ScreenLines(), c.told ? std::vector<std::string>{"Fehler in klopf.ini : " + std::string(c.key)} : std::vector<std::string>{});
    EXPECT_FALSE(dos::KeyWaiting());
  }
}

TEST_F(StartSettingsTest, MidiVocOkIsTrueExactlyForJ) {
  // The letter's case does not matter, but the value must be that one letter: Ja counts as no, and
  // so does an empty value.
  for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{{"J", true}, {"j", true}, {"N", false}, {"", false}, {"Ja", false}}) {
    // Starting from the opposite value proves that the reading set the field, for false as well as
    // for true.
    StartSettings.MidiVocOk = !expected;
    read({"[SBSlot]", "Sound=FM", "Port=0X0220", "Midi+Voc-OK=" + value});
    EXPECT_EQ(StartSettings.MidiVocOk, expected) << value;
  }
}

TEST_F(StartSettingsTest, AnUnreadableFileChangesNothing) {
  StartSettings.SbPort = 0x240;
  // A directory of that name exists but cannot be opened as a text file, whatever rights the user
  // running the test has.
  std::filesystem::create_directory(dir.file("klopf.ini"));
  ReadStartSettings(dir.file("klopf.ini"));
  EXPECT_EQ(StartSettings.SbPort, 0x240);
  // The delay stays at the 0 from SetUp. The default 200 is given only when a file could be read,
  // so not even defaults are applied here.
  EXPECT_EQ(StartSettings.SpeakerVocDelay, 0);
}

TEST_F(StartSettingsTest, AFirstStartWithoutACardWritesTheFourteenLinesOfTheShippedFile) {
  // False means that no card was found; the defaults are set all the same and can be written.
  EXPECT_FALSE(SetFirstStartSettings());
  WriteStartSettings(dir.file("klopf.ini"));
  const std::string written = ReadWholeFile(dir.file("klopf.ini"));
  EXPECT_EQ(written, DosLines({"[SBSlot]", "SpeakerVocDelay=200", "Sound=FM", "DMA=0X0001", "Port=0X0220", "IRQ=0X0007",
                               "Midi+Voc-OK=N", "[Files]", "Config=config.tkt", "[Midi]", "M_SNARE=38", "M_BD=35", "M_HH=42",
                               "PROGRAMM_NR=0"}));
  // The list above and the shipped klopf.sic must agree byte for byte, so a changed default has to
  // be changed in both.
  EXPECT_EQ(written, ReadWholeFile(std::string(KLOPF_DATA_DIR) + "/klopf.sic"));
  EXPECT_TRUE(SettingsLines.empty());
}

TEST_F(StartSettingsTest, AFoundCardGivesItsValuesAndTheSettingsReadBack) {
  // Stands in for the card detection. Port, IRQ and DMA are handed back through the references,
  // while MidiVocOk is set directly in the global record, and SetFirstStartSettings must not
  // overwrite it afterwards.
  SetSoundCardDetection([](std::uint16_t& port, std::uint8_t& irq, std::uint8_t& dma) {
    port = 0x240;
    irq = 5;
    dma = 1;
    StartSettings.MidiVocOk = true;
    return true;
  });
  EXPECT_TRUE(SetFirstStartSettings());
  WriteStartSettings(dir.file("klopf.ini"));
  // The copy is taken before the reset below, so that the values read can be compared with those
  // written.
  const StartSettingsRecord written = StartSettings;
  // Everything is cleared first; otherwise the checks would pass on values still in memory even if
  // the file held nothing.
  StartSettings = StartSettingsRecord{};
  SoundMode = 0;
  BarFileName.clear();
  ReadStartSettings(dir.file("klopf.ini"));
  EXPECT_EQ(StartSettings.SbPort, 0x240);
  EXPECT_EQ(StartSettings.SbIrq, 5);
  EXPECT_EQ(StartSettings.SbDma, 1);
  EXPECT_TRUE(StartSettings.MidiVocOk);
  EXPECT_EQ(StartSettings.MidiNoteSnare, written.MidiNoteSnare);
  EXPECT_EQ(StartSettings.MidiNoteBass, 35);
  EXPECT_EQ(SoundMode.load(), smFm);
  EXPECT_EQ(BarFileName, "config.tkt");
}

// A first start whose settings cannot be written leaves no settings file at all, so that the
// next start detects again, and tells so on the text screen.
TEST_F(StartSettingsTest, SettingsThatCannotBeWrittenLeaveNoFile) {
  struct Case {
    const char* name;
    // The step that the injected fault refuses; the row with fullDisk does not use it.
    dos::ReplacementStep failing;
    bool fullDisk;  // by a file size limit instead of an injected failure
  };
  const Case cases[] = {
      {"a full disk", dos::ReplacementStep::Write, true},
      {"the file cannot be created", dos::ReplacementStep::CreateTemporary, false},
      {"a write fails", dos::ReplacementStep::Write, false},
      {"the flush fails", dos::ReplacementStep::FlushData, false},
      {"the close fails", dos::ReplacementStep::Close, false},
      {"the rename fails", dos::ReplacementStep::Rename, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // SetUp has emptied the record, so there must be settings again before they can be written.
    SetFirstStartSettings();
    dos::StuffKey(kReturnKey);
    if (c.fullDisk) {
      rlimit saved{};
      ::getrlimit(RLIMIT_FSIZE, &saved);
      // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
      // signal ignored, the write returns an error instead and the program can report it.
      auto* handler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit = saved;
      // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
      // restored without special rights.
      limit.rlim_cur = 40;  // less than the file's 230 bytes
      ::setrlimit(RLIMIT_FSIZE, &limit);
      WriteStartSettings(dir.file("klopf.ini"));
      ::setrlimit(RLIMIT_FSIZE, &saved);
      // The limit is raised again before the old handler returns, so no later write can meet the
      // low limit with the signal active.
      std::signal(SIGXFSZ, handler);
    } else {
      // The function holds a reference to the loop's case, so it is removed below before the loop
      // moves on.
      dos::SetReplacementFault([&c](dos::ReplacementStep step) {
        // The other steps report no fault and really run, so a late failure such as the rename has
        // a temporary file to clean up.
        return step == c.failing ? dos::dos_error::kWriteFault : dos::dos_error::kNone;
      });
      WriteStartSettings(dir.file("klopf.ini"));
      dos::SetReplacementFault(nullptr);
    }
    EXPECT_FALSE(TextFileExists(dir.file("klopf.ini")));
    // An empty directory shows that the temporary file is gone too, not just that klopf.ini is
    // missing.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{"Fehler beim Schreiben in klopf.ini"});
    EXPECT_FALSE(dos::KeyWaiting());  // the message waited for Return
  }
}

TEST_F(StartSettingsTest, SavingBacksUpTheOldFileAfterErasingItsOlderTwin) {
  WriteWholeFile(dir.file("klopf.ini"), "previous\r\n");
  WriteWholeFile(dir.file("klopf.OLD"), "older\r\n");
  SetFirstStartSettings();
  WriteStartSettings(dir.file("klopf.ini"));
  // The backup now holds the text of the replaced file, and the older backup's text is lost: one
  // generation is kept.
  EXPECT_EQ(ReadWholeFile(dir.file("klopf.OLD")), "previous\r\n");
  // rfind with start position 0 can match only at the beginning, so this asks whether the new file
  // starts with the header line.
  EXPECT_EQ(ReadWholeFile(dir.file("klopf.ini")).rfind("[SBSlot]\r\n", 0), 0u);
}

TEST_F(StartSettingsTest, PutSettingReplacesAKeyAndAddsNewKeysRightAfterTheHeader) {
  // The list is global and PutSetting adds to what is there, so the test empties it before and
  // after.
  ClearSettingsLines();
  PutSetting("A", "one", "1");
  PutSetting("B", "x", "0");
  PutSetting("A", "two", "2");
  PutSetting("A", "one", "11");
  // two=2 was put second but stands first, because a new key goes directly below its header.
  // one=11 replaced one=1 in place and did not move.
  EXPECT_EQ(SettingsLines, (std::list<std::string>{"[A]", "two=2", "one=11", "[B]", "x=0"}));
  EXPECT_EQ(GetSetting("A", "one"), "11");
  // A key is looked up in its own section only: one exists under A but not under B. A missing key
  // and a missing section both give the empty string.
  EXPECT_EQ(GetSetting("B", "one"), "");
  EXPECT_EQ(GetSetting("C", "x"), "");
  ClearSettingsLines();
}

}  // namespace
