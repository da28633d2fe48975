// The sound dialog in the whole program when a sample mode cannot be had: a sample file that
// cannot be used at the switch, and settings whose DMA channel the samples cannot take. Each is
// told in a box, the sound in force stays, and the run goes on to its normal end.

#include <filesystem>
#include <functional>

#include "dialog_keys.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"
#include "text/cp437.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltK = 0x2500;
constexpr std::uint16_t kKeyAltV = 0x2F00;  // "~V~oc Sound"
constexpr std::uint16_t kKeyAltP = 0x1900;  // "S~p~eaker-Voc"

std::function<void()> keepMode(int& mode) {
  return [&mode] { mode = SoundMode; };
}

// A VOC file whose one sound block is packed.
std::string PackedSample() {
  std::string voc = "Creative Voice File\x1A";
  voc += std::string("\x1A\x00\x0A\x01\x29\x11", 6);
  voc += std::string("\x01\x04\x00\x00\xA5\x01\x80\x80\x00", 9);
  return voc;
}

TEST(WholeProgramSoundDialogTest, ASampleFileThatCannotBeUsedAtTheSwitchKeepsTheSoundAndTheRun) {
  struct Case {
    const char* what;
    std::uint16_t modeKey;
    std::function<void(WholeProgram&)> spoil;
    std::string box;
  };
  const Case cases[] = {
      {"Voc, a packed Bass.voc", kKeyAltV,
       [](WholeProgram& p) { WriteWholeFile(p.file("Bass.voc"), PackedSample()); }, "Voc Datei ist gepackt"},
      {"Speaker-Voc, HiHat.voc gone", kKeyAltP, [](WholeProgram& p) { std::filesystem::remove(p.file("HiHat.voc")); },
       "Voice-Datei kann nicht geöffnet werden!"_cp437.data()},
  };
  for (const Case& c : cases) {
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM", true));
    int mode = 0;
    DialogKeys keys(program, kDesktopUpMs);
    keys.look([&] { c.spoil(program); });  // after the installation check
    keys.key(kKeyAltK).wait(100).key(c.modeKey).key(kKeyEnter).wait(200);
    const double boxMs = keys.now();
    keys.key(kKeyEnter).wait(200).look(keepMode(mode));
    const double afterMs = keys.now();
    keys.quit();
    EXPECT_EQ(program.run(), 0) << c.what;
    EXPECT_TRUE(program.screenAt(boxMs).shows(c.box)) << c.what << program.screenAt(boxMs).dump();
    EXPECT_FALSE(program.screenAt(afterMs).shows(c.box)) << c.what << program.screenAt(afterMs).dump();
    EXPECT_EQ(mode, smFm) << c.what;
  }
}

// DMA channel 5 cannot carry the card's samples: Voc at start is told and the run goes on with
// FM, whose steps F2 plays; the sound dialog refuses Voc as it refuses a mode the card settings
// do not allow.
TEST(WholeProgramSoundDialogTest, ADmaChannelTheSamplesCannotTakeIsRefusedAndTheRunGoesOn) {
  WholeProgram program;
  std::string settings = ShippedSettings("VOC", true);
  settings.replace(settings.find("DMA=0X0001"), 10, "DMA=0X0005");
  program.writeFile("klopf.ini", settings);
  int startMode = 0, dialogMode = 0;
  const std::string refused = "Dieser Klang wird wegen der Soundkarteneinstellungen nicht unterstützt !"_cp437.data();
  DialogKeys keys(program, kDesktopUpMs);
  const double startBoxMs = keys.now();
  keys.key(kKeyEnter).wait(200).look(keepMode(startMode));
  const double playMs = keys.now();
  keys.key(0x3C00).wait(1000).key(kKeyEsc);
  keys.key(kKeyAltK).wait(100).key(kKeyAltV).key(kKeyEnter).wait(200);
  const double dialogBoxMs = keys.now();
  keys.key(kKeyEnter).wait(200).look(keepMode(dialogMode)).quit();
  EXPECT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(startBoxMs).shows(refused)) << program.screenAt(startBoxMs).dump();
  EXPECT_TRUE(program.screenAt(dialogBoxMs).shows(refused)) << program.screenAt(dialogBoxMs).dump();
  EXPECT_EQ(startMode, smFm);
  EXPECT_EQ(dialogMode, smFm);
  std::vector<FmStroke> strokes = FmStrokes(program.trace());
  std::erase_if(strokes, [&](const FmStroke& s) { return s.ms < playMs || s.ms > playMs + 1000; });
  EXPECT_GE(strokes.size(), 4u);
}

}  // namespace
