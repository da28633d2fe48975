#include "app/klopf_program.h"

#include "app/trhythmapp.h"
#include "config/first_start.h"
#include "config/first_start_detection.h"
#include "config/settings_lines.h"
#include "dos/bios_video.h"
#include "dos/dos_console.h"
#include "dos/dos_files.h"
#include "dos/program_path.h"
#include "dos/text_notice.h"
#include "host/cp437.h"
#include "sound/card_voice_outputs.h"
#include "sound/fm_rhythm.h"
#include "sound/sb_detection.h"

namespace {

constexpr std::uint8_t kTextMode = 3;

// Each module prepares its own state before anything else runs.
void setUpModules() {
  ClearSettingsLines();
  SbDetectionDefaults();
  FmSetup();
  InstallCardVoiceOutputs();
  SetSoundCardDetection(&DetectSoundCardWithNotice);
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
  dos::IgnoreFileSizeSignal();
  setUpModules();
  dos::ClearScreen();
  (void)dos::ProgramDir();  // the program's files are found through the current directory
  dos::SetVideoMode(kTextMode);
  {
    TRhythmApp app;
    app.run();
  }
  dos::ClearScreen();
  writeClosingNotice();
  dos::ReadLine();
  dos::SetVideoMode(kTextMode);
  return 0;
}
