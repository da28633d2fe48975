// First-start detection against the emulated card under several BLASTER settings: the card
// values found, the settings they give, and the notices on the text screen.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/first_start.h"
#include "config/first_start_detection.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "text/cp437.h"
#include "program_test_support.h"
#include "sound/sb_detection.h"
#include "sound/sound_mode.h"

namespace {

using program_test::TracedMachine;

// As the BIOS keyboard delivers Return: scan code 0x1C in the high byte, carriage return 0x0D in
// the low one.
constexpr std::uint16_t kEnter = 0x1C0D;

// Reads the characters straight from text memory, in the screen's code page. Blanks at the end of
// a row and empty rows at the bottom are dropped; empty rows in between stay as "", so a case can
// ask for them.
std::vector<std::string> ScreenRows() {
  std::vector<std::string> rows;
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < dos::kTextColumns; ++column) {
      // A cell is two bytes, character then attribute; with 80 columns, row 1 begins at byte 160.
      line.push_back(static_cast<char>(dos::TextVideoMemory()[2 * (row * dos::kTextColumns + column)]));
    }
    // In a blank row the search gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Other rows may stand between the wanted ones. A row satisfies at most one wanted entry, so a
// rule listed twice must be on the screen twice.
bool ContainsInOrder(const std::vector<std::string>& rows, const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& row : rows) {
    if (at < wanted.size() && row == wanted[at]) ++at;
  }
  return at == wanted.size();
}

struct DetectionCase {
  const char* blaster;
  bool found;
  std::uint16_t port;
  // 0xFF means that no line or channel was found; the notice then shows it as 255.
  std::uint8_t irq, dma8, dma16, dspMajor;
  bool midiVocOk;
  std::vector<std::string> screen;  // rows that appear in this order
  // A port counts once, at its first reset.
  std::vector<unsigned> resetPorts;  // DSP reset ports tried, in order
  // Repeats count here. Page 0x83 belongs to channel 1, 0x82 to channel 3, 0x8B to channel 5 and
  // 0x89 to channel 6, so {0x83, 0x8B, 0x89} is channel 1, then 5, then 6.
  std::vector<unsigned> probePages;  // DMA page registers of the probe transfers, in order
  int mixerStereoClears;             // writes of the output register's index before a probe
};

const std::string kRule(65, '=');

// Rows with umlauts go through _cp437 because they are compared with the raw bytes of text memory.
std::vector<DetectionCase> Cases() {
  const std::string closing = "Sollten diese Werte nicht stimmen kopieren Sie bitte";
  return {
      {"A220 I5 D1 H5 T6", true, 0x220, 5, 1, 5, 4, true,
       {"", "SoundBlaster 16 oder kompatibel auf Adresse 0220", "Die Soundkarte reagiert auf IRQ 5",
        "und DMA-Kanal 1", " sowie", "DMA-Kanal 5 (für 16-Bit-Samples)."_cp437.data(), "", closing,
        "die Datei <klopf.sic> nach <klopf.ini>", "und nehmen die Einstellung per Hand vor.",
        "Return drücken"_cp437.data()},
       {0x216, 0x226},
       {0x83, 0x8B},
       0},
      {"A240 I7 D1 H6 T6", true, 0x240, 7, 1, 6, 4, true,
       {"SoundBlaster 16 oder kompatibel auf Adresse 0240", "Die Soundkarte reagiert auf IRQ 7", "und DMA-Kanal 1",
        "DMA-Kanal 6 (für 16-Bit-Samples)."_cp437.data()},
       {0x216, 0x226, 0x236, 0x246},
       {0x83, 0x8B, 0x89},
       0},
      {"A220 I10 D3 T4", true, 0x220, 10, 3, 0xFF, 3, false,
       {"SoundBlaster Pro oder kompatibel auf Adresse 0220", "Die Soundkarte reagiert auf IRQ 10", "und DMA-Kanal 3",
        "", closing, kRule, "= Für den Voc-Sound wird nur der DMA-Kanal 1 unterstützt !      ="_cp437.data(),
        "= Wenn Sie diesen Wert der Karte nicht ändern, müssen Sie       ="_cp437.data(),
        "= auf den Voc-Sound verzichten !                                =",
        "= Return drücken                                                ="_cp437.data(), kRule},
       {0x216, 0x226},
       {0x83, 0x82},
       2},
      {"A220 I7 D1 T3", true, 0x220, 7, 1, 0xFF, 2, true,
       {"SoundBlaster (Mono) oder kompatibel auf Adresse 0220", "Die Soundkarte reagiert auf IRQ 7"},
       {0x216, 0x226},
       {0x83},
       0},
      {"A220 I3 D1 T6", true, 0x220, 0xFF, 0xFF, 0xFF, 4, false,  // a line the probes do not open
       {"SoundBlaster 16 oder kompatibel auf Adresse 0220", "Die Soundkarte reagiert auf IRQ 255", "und DMA-Kanal 255",
        "", closing, kRule, "= Für den Voc-Sound wird nur der DMA-Kanal 1 unterstützt !      ="_cp437.data()},
       {0x216, 0x226},
       {0x83, 0x82},
       0},
      {"none", false, 0x220, 7, 1, 0xFF, 0, false,
       {kRule, "= Das Programm versucht die Werte Ihrer Soundkarte zu ermitteln =",
        "= Sollte das Programm dabei abstürzen, kopieren Sie bitte       ="_cp437.data(),
        "= die Datei <klopf.sic> nach <klopf.ini>                        =", "=" + std::string(63, ' ') + "=",
        "= Return drücken                                                ="_cp437.data(), kRule, kRule,
        "= Es konnte keine soundblasterkompatible Karte gefunden werden. =",
        "= D.h. die Voc-Ausgabe ist nicht möglich !                      ="_cp437.data(),
        "=" + std::string(63, ' ') + "=", "= Return drücken                                                ="_cp437.data(),
        kRule},
       {0x216, 0x226, 0x236, 0x246, 0x256, 0x266, 0x276, 0x286},
       {},
       0},
  };
}

// Each case sets BLASTER before its machine is built and removes it once the machine is gone. The
// detection runs once; settings, file, screen, leftover keys and port trace are then all checked
// against that one run.
TEST(FirstStartDetection, CardsUnderSeveralBlasterSettings) {
  for (const DetectionCase& c : Cases()) {
    SCOPED_TRACE(c.blaster);
    ::setenv("BLASTER", c.blaster, 1);
    {
      TracedMachine machine;
      dos::SetVideoMode(3);
      // Returns are queued beforehand because nobody is there to answer the notices; those left
      // over tell later how many notices waited.
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(dos::StuffKey(kEnter));
      SbDetectionDefaults();
      // SbDetection outlives a case, so a version left by the previous card must not pass for this
      // one's; "none" expects 0.
      SbDetection.DspMajor = 0;
      SetSoundCardDetection(DetectSoundCardWithNotice);
      EXPECT_EQ(SetFirstStartSettings(), c.found);
      EXPECT_EQ(StartSettings.SbPort, c.port);
      EXPECT_EQ(StartSettings.SbIrq, c.irq);
      EXPECT_EQ(StartSettings.SbDma, c.dma8);
      EXPECT_EQ(StartSettings.MidiVocOk, c.midiVocOk);
      EXPECT_EQ(SoundMode.load(), smFm);
      EXPECT_EQ(SbDetection.Dma16, c.dma16);
      EXPECT_EQ(SbDetection.DspMajor, c.dspMajor);
      if (c.found && c.irq != 0xFF) {  // the handler stays on the card's line, which is open
        const bool slave = c.irq == 10;
        EXPECT_NE(GetIntVector(static_cast<std::uint8_t>(slave ? 0x72 : c.irq + 8)), nullptr);
        EXPECT_EQ(PortIn(slave ? 0xA1 : 0x21) & (1u << (c.irq & 7)), 0u);
      }
      // The settings file written afterwards records what was found.
      program_test::ScratchDir dir;
      WriteStartSettings(dir.file("klopf.ini"));
      const std::string file = program_test::ReadWholeFile(dir.file("klopf.ini"));
      char cardLines[96];
      std::snprintf(cardLines, sizeof cardLines, "DMA=0X%04X\r\nPort=0X%04X\r\nIRQ=0X%04X\r\nMidi+Voc-OK=%s\r\n", c.dma8, c.port,
                    c.irq, c.midiVocOk ? "J" : "N");
      // Searching for one joined string also checks that the five lines follow each other directly
      // in this order.
      EXPECT_NE(file.find(std::string("Sound=FM\r\n") + cardLines), std::string::npos) << file;
      const std::vector<std::string> rows = ScreenRows();
      std::string shown;
      for (const std::string& row : rows) shown += row + "\n";
      EXPECT_TRUE(ContainsInOrder(rows, c.screen)) << shown;
      // Every notice waited for its Return.
      int left = 0;
      for (; dos::KeyWaiting(); ++left) dos::ReadKey();
      // Of four Returns, two notices leave two. A card found on a channel other than 1 adds the
      // warning about Voc sound, which leaves one; channel 255 counts as such too.
      EXPECT_EQ(left, c.found && c.dma8 != 1 ? 1 : 2);
      // The hook is global and would otherwise stay set for later tests.
      SetSoundCardDetection(nullptr);

      std::vector<unsigned> resetPorts, probePages;
      int mixerStereoClears = 0;
      for (const program_test::TraceEntry& e : machine.finish()) {
        if (e.kind != "out") continue;
        // Matches 0x216, 0x226 and so on up to 0x286. Writing 1 begins a DSP reset; the 0 that
        // ends it is not counted.
        if ((e.port & 0xF) == 6 && e.port >= 0x210 && e.port <= 0x286 && e.value == 1 &&
            std::find(resetPorts.begin(), resetPorts.end(), e.port) == resetPorts.end()) {
          resetPorts.push_back(e.port);
        }
        if (e.port >= 0x81 && e.port <= 0x8F && e.port != 0x84 && e.port != 0x85 && e.port != 0x86) probePages.push_back(e.port);
        // 0x224 is the mixer's index port for a card at 0x220; a card at another address is not
        // counted here.
        if (e.port == 0x224 && e.value == 0x0E) ++mixerStereoClears;
      }
      EXPECT_EQ(resetPorts, c.resetPorts);
      EXPECT_EQ(probePages, c.probePages);
      EXPECT_EQ(mixerStereoClears, c.mixerStereoClears);
    }
    ::unsetenv("BLASTER");
  }
}

// The zero is put in front whatever the number's length, so 0x1A2B gets five digits; only 0 itself
// stays a single digit.
TEST(FirstStartDetection, HexDigitsHaveOneLeadingZero) {
  EXPECT_EQ(HexDigits(0x220), "0220");
  EXPECT_EQ(HexDigits(0), "0");
  EXPECT_EQ(HexDigits(0xF), "0F");
  EXPECT_EQ(HexDigits(0x1A2B), "01A2B");
}

}  // namespace
