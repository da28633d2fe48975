#include "app/klopf_program.h"

#include <cstring>
#include <string>

#include "app/check_file_integrity.h"
#include "app/shipped_file.h"
#include "app/trhythmapp.h"
#include "config/first_start.h"
#include "config/first_start_detection.h"
#include "config/settings_lines.h"
#include "devices/device_access.h"
#include "dos/bios_video.h"
#include "dos/dos_console.h"
#include "dos/program_path.h"
#include "dos/text_notice.h"
#include "text/cp437.h"
#include "sound/card_voice_outputs.h"
#include "sound/fm_rhythm.h"
#include "sound/sb_detection.h"
#include "splash/load_gif_picture.h"
#include "splash/splash_buffer.h"
#include "splash/splash_palette.h"

namespace {

constexpr std::uint8_t kTextMode = 3;
constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::string_view kSplashPicture = "drum322.gif";
constexpr unsigned kSplashShownMs = 1000;

// Each module prepares its own state before anything else runs.
void setUpModules() {
  ClearSettingsLines();
  SbDetectionDefaults();
  FmSetup();
  InstallCardVoiceOutputs();
  SetSoundCardDetection(&DetectSoundCardWithNotice);
  AllocateSplashBuffer();
}

// The start picture's file as it was shipped, before anything changes on the screen.
bool splashPictureIntact(const std::string& programDir) {
  const ShippedFileSum expected = ShippedSum(kSplashPicture);
  return CheckFileIntegrity(programDir + std::string(kSplashPicture), expected.size, expected.checksum) ==
         file_integrity::kIntact;
}

// The picture's colours are in the table before its pixels reach the screen; it stands for a
// second, then fades out.
void showSplashPicture(const std::string& programDir) {
  dos::SetVideoMode(kGraphicsMode);
  LoadGifPicture(programDir + std::string(kSplashPicture));
  std::memcpy(dos::GraphicsVideoMemory(), SplashBuffer->data(), SplashBuffer->size());
  DelayMs(kSplashShownMs);
  FadeToBlack();
}

void writeClosingNotice() {
  dos::WriteNotice({"Danke, dass Sie mit KLOPF geübt haben!"_cp437,
                    "Verbesserungsvorschläge und Fehlermeldungen sind willkommen:"_cp437,
                    "bitte als Issue im Projekt des Schlagzeugcomputers KLOPF.", "Viel Spaß beim Trommeln!"_cp437});
  dos::WriteLine();
  dos::WriteLine();
  dos::WriteLine();
  dos::WriteLine("Return drücken"_cp437);
}

}  // namespace

int RunKlopf() {
  setUpModules();
  dos::ClearScreen();
  const std::string programDir = dos::ProgramDir();
  if (!splashPictureIntact(programDir)) return 1;
  showSplashPicture(programDir);
  dos::SetVideoMode(kTextMode);
  {
    TRhythmApp app;
    app.run();
  }
  dos::ClearScreen();
  writeClosingNotice();
  ReadPalette();  // the notice fades out from the text screen's own colours
  dos::ReadLine();
  FadeToBlack();
  dos::SetVideoMode(kTextMode);
  return 0;
}
