#include "app/sound_dialog.h"

#include <memory>

#include "config/start_settings.h"
#include "text/cp437.h"
#include "sound/midi_output.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
#include "tv/tradiobuttons.h"

namespace {

void loadVoices() { LoadVoices("Bass.voc", "Snare.voc", "HiHat.voc"); }

std::unique_ptr<TDialog> makeSoundDialog() {
  auto dialog = std::make_unique<TDialog>(TRect(10, 3, 45, 14), "Klang einstellen");
  dialog->insert(std::make_unique<TRadioButtons>(
      TRect(2, 2, 19, 7),
      std::vector<std::string>{"~V~oc Sound", "~F~M Sound", "~S~peaker", "~M~idi", "S~p~eaker-Voc"}));
  dialog->insert(std::make_unique<TButton>(TRect(2, 8, 12, 10), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(14, 8, 24, 10), "~A~bbruch", cmCancel, bfNormal));
  return dialog;
}

}  // namespace

void RunSoundDialog() {
  const std::int16_t oldMode = SoundMode;
  TDataRecord data{static_cast<std::uint16_t>(oldMode - 1)};
  if (TProgram::application->executeDialog(makeSoundDialog(), &data) == cmCancel) return;
  const auto newMode = static_cast<std::int16_t>(std::get<std::uint16_t>(data[0]) + 1);
  if (newMode == oldMode) return;
  if (SoundModeRefused(newMode)) {
    messageBox(kSoundModeRefusedText, mfConfirmation | mfOKButton);
    return;
  }
  SoundMode = newMode;
  if (newMode == smVoc) {
    VocStart();
    loadVoices();
  } else if (oldMode == smVoc) {
    VocStop();
  }
  if (newMode == smMidi) {
    if (!MidiStart(StartSettings.SbPort)) SoundMode = oldMode;  // MidiStart has told why
  } else if (oldMode == smMidi) {
    MidiStop(StartSettings.SbPort);
  }
  if (SoundMode == smSpeakerVoc) loadVoices();
}

void StartSoundModeDevices() {
  switch (SoundMode) {
    case smVoc:
      VocStart();
      loadVoices();
      break;
    case smSpeakerVoc:
      loadVoices();
      break;
    case smMidi:
      MidiStart(StartSettings.SbPort);  // a failure has shown its message; the run goes on
      break;
    default:
      break;
  }
}

void StopSoundModeDevices() {
  if (SoundMode == smMidi) MidiStop(StartSettings.SbPort);
  if (SoundMode == smVoc) VocStop();
}
