// The start settings file: reading by its format rules, the messages for bad integer values,
// writing at a first start.

#include "config/start_settings.h"

#include "bars/bar_definition.h"
#include "config/first_start.h"
#include "config/hex_setting.h"
#include "config/settings_lines.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"

namespace {

using program_test::DosLines;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

constexpr std::uint16_t kReturnKey = 0x1C0D;

// The text screen's rows that hold something, right blanks removed.
std::vector<std::string> ScreenLines() {
  std::vector<std::string> lines;
  const std::uint8_t* video = dos::TextVideoMemory();
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < dos::kTextColumns; ++column) line += static_cast<char>(video[2 * (row * dos::kTextColumns + column)]);
    line.erase(line.find_last_not_of(" \0", std::string::npos, 2) + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class StartSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSettings = StartSettingsRecord{};
    SoundMode = 0;
    BarFileName.clear();
    dos::SetVideoMode(3);
  }
  void TearDown() override { SetSoundCardDetection(nullptr); }

  void read(const std::vector<std::string>& lines) {
    WriteWholeFile(dir.file("klopf.ini"), DosLines(lines));
    ReadStartSettings(dir.file("klopf.ini"));
  }

  program_test::TracedMachine machine;
  ScratchDir dir;
};

TEST_F(StartSettingsTest, HexadecimalValues) {
  struct Case {
    const char* text;
    std::uint16_t value;
  };
  for (const Case c : {Case{"0X0220", 0x220}, Case{"0x220", 0x220}, Case{"x7", 7}, Case{"0X12345", 0x1234}, Case{"0X00220", 0x22},
                       Case{"220", 0}, Case{"", 0}, Case{" 0X0220", 0}, Case{"0X0g", 0}, Case{"0Xfe", 0xFE}}) {
    EXPECT_EQ(ParseHexSetting(c.text), c.value) << c.text;
  }
  EXPECT_EQ(FormatHexSetting(0x220), "0X0220");
  EXPECT_EQ(FormatHexSetting(0xBEEF), "0XBEEF");
}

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

const ReadCase kReadCases[] = {
    {"a section Midi before SBSlot is found", {"[Midi]", "M_HH=40", "[SBSlot]", "Sound=SPEAKER", "Port=0X0300"}, smSpeaker, 0x300,
     0, 40, 200, "", {}},
    {"keys are looked for in their own section only", {"[SBSlot]", "Sound=FM", "[Other]", "M_HH=40", "[Midi]", "M_BD=35"}, smFm,
     0, 0, 0, 200, "", {}},
    {"a lower-case sound word selects its mode", {"[SBSlot]", "Sound=voc"}, smVoc, 0, 0, 0, 200, "", {}},
    {"a sound word with a trailing blank changes nothing", {"[SBSlot]", "Sound=VOC "}, 0, 0, 0, 0, 200, "", {}},
    {"a line that contains the key's text is its line", {"[SBSlot]", "Soundkarte=SB16", "Sound=FM"}, 0, 0, 0, 0, 200, "", {}},
    {"IRQ keeps its low 8 bits", {"[SBSlot]", "IRQ=0X0105"}, 0, 0, 5, 0, 200, "", {}},
    {"a port without 0X reads as 0", {"[SBSlot]", "Port=220"}, 0, 0, 0, 0, 200, "", {}},
    {"a value with a trailing blank is told and takes the default",
     {"[Midi]", "M_HH=42 "}, 0, 0, 0, 42, 200, "", {"Fehler in klopf.ini : M_HH"}},
    {"a leading blank is allowed", {"[Midi]", "M_HH= 40"}, 0, 0, 0, 40, 200, "", {}},
    {"a bad delay is told and gives 200", {"[SBSlot]", "SpeakerVocDelay=lang"}, 0, 0, 0, 0, 200, "",
     {"Fehler in klopf.ini : SpeakerVocDelay"}},
    {"a delay is read", {"[SBSlot]", "SpeakerVocDelay=-5"}, 0, 0, 0, 0, -5, "", {}},
    {"missing MIDI keys keep 0 without a message", {"[SBSlot]", "Sound=MIDI"}, smMidi, 0, 0, 0, 200, "", {}},
    {"a bar file name keeps what follows the first =", {"[Files]", "Config=a=b.tkt"}, 0, 0, 0, 0, 200, "a=b.tkt", {}},
    {"a bar file name is cut to 79", {"[Files]", "Config=" + std::string(90, 'n')}, 0, 0, 0, 0, 200, std::string(79, 'n'), {}},
    {"a key line without = is its own value", {"[Midi]", "M_HH"}, 0, 0, 0, 42, 200, "", {"Fehler in klopf.ini : M_HH"}},
    {"a second header of a section does not count", {"[SBSlot]", "[Files]", "[SBSlot]", "Sound=FM"}, 0, 0, 0, 0, 200, "", {}},
};

TEST_F(StartSettingsTest, ReadCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    SetUp();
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
    EXPECT_TRUE(SettingsLines.empty());
  }
}

TEST_F(StartSettingsTest, MidiVocOkIsTrueExactlyForJ) {
  for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{{"J", true}, {"j", true}, {"N", false}, {"", false}, {"Ja", false}}) {
    StartSettings.MidiVocOk = !expected;
    read({"[SBSlot]", "Midi+Voc-OK=" + value});
    EXPECT_EQ(StartSettings.MidiVocOk, expected) << value;
  }
}

TEST_F(StartSettingsTest, AnUnreadableFileChangesNothing) {
  StartSettings.SbPort = 0x240;
  std::filesystem::create_directory(dir.file("klopf.ini"));
  ReadStartSettings(dir.file("klopf.ini"));
  EXPECT_EQ(StartSettings.SbPort, 0x240);
  EXPECT_EQ(StartSettings.SpeakerVocDelay, 0);
}

TEST_F(StartSettingsTest, AFirstStartWithoutACardWritesTheFourteenLinesOfTheShippedFile) {
  EXPECT_FALSE(SetFirstStartSettings());
  WriteStartSettings(dir.file("klopf.ini"));
  const std::string written = ReadWholeFile(dir.file("klopf.ini"));
  EXPECT_EQ(written, DosLines({"[SBSlot]", "SpeakerVocDelay=200", "Sound=FM", "DMA=0X0001", "Port=0X0220", "IRQ=0X0007",
                               "Midi+Voc-OK=N", "[Files]", "Config=config.tkt", "[Midi]", "M_SNARE=38", "M_BD=35", "M_HH=42",
                               "PROGRAMM_NR=0"}));
  EXPECT_EQ(written, ReadWholeFile(std::string(KLOPF_DATA_DIR) + "/KLOPF.SIC"));
  EXPECT_TRUE(SettingsLines.empty());
}

TEST_F(StartSettingsTest, AFoundCardGivesItsValuesAndTheSettingsReadBack) {
  SetSoundCardDetection([](std::uint16_t& port, std::uint8_t& irq, std::uint8_t& dma) {
    port = 0x240;
    irq = 5;
    dma = 1;
    StartSettings.MidiVocOk = true;
    return true;
  });
  EXPECT_TRUE(SetFirstStartSettings());
  WriteStartSettings(dir.file("klopf.ini"));
  const StartSettingsRecord written = StartSettings;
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

TEST_F(StartSettingsTest, SavingBacksUpTheOldFileAfterErasingItsOlderTwin) {
  WriteWholeFile(dir.file("klopf.ini"), "previous\r\n");
  WriteWholeFile(dir.file("klopf.OLD"), "older\r\n");
  SetFirstStartSettings();
  WriteStartSettings(dir.file("klopf.ini"));
  EXPECT_EQ(ReadWholeFile(dir.file("klopf.OLD")), "previous\r\n");
  EXPECT_EQ(ReadWholeFile(dir.file("klopf.ini")).rfind("[SBSlot]\r\n", 0), 0u);
}

TEST_F(StartSettingsTest, PutSettingReplacesAKeyAndAddsNewKeysRightAfterTheHeader) {
  ClearSettingsLines();
  PutSetting("A", "one", "1");
  PutSetting("B", "x", "0");
  PutSetting("A", "two", "2");
  PutSetting("A", "one", "11");
  EXPECT_EQ(SettingsLines, (std::list<std::string>{"[A]", "two=2", "one=11", "[B]", "x=0"}));
  EXPECT_EQ(GetSetting("A", "one"), "11");
  EXPECT_EQ(GetSetting("B", "one"), "");
  EXPECT_EQ(GetSetting("C", "x"), "");
  ClearSettingsLines();
}

}  // namespace
