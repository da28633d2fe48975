#include "app/sound_dialog.h"

#include <memory>

#include "common/start_settings_record.h"
#include "common/user_messages.h"
#include "sound/fatal_error.h"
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

std::string loadVoices() { return LoadVoices("Bass.voc", "Snare.voc", "HiHat.voc"); }

// The samples of a sample mode; false, after the failure's box, when a file cannot be used.
bool samplesLoaded() {
  const std::string failure = loadVoices();
  if (failure.empty()) return true;
  ReportError(MessageKind::Error, failure);
  return false;
}

// At start nothing is lost yet: a sample file that cannot be used ends the program.
void loadStartVoices() {
  if (const std::string failure = loadVoices(); !failure.empty()) FatalError(failure);
}

// The card's samples can go only through one of the first DMA controller's channels.
bool cardSamplesRefused(std::int16_t mode) { return mode == smVoc && !VocChannelUsable(); }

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
  if (SoundModeRefused(newMode) || cardSamplesRefused(newMode)) {
    messageBox(kSoundModeRefusedText, mfConfirmation | mfOKButton);
    return;
  }
  // The samples before any device is switched: a file that cannot be used keeps the mode in
  // force, with its voices, and the run goes on.
  if ((newMode == smVoc || newMode == smSpeakerVoc) && !samplesLoaded()) return;
  SoundMode = newMode;
  if (newMode == smVoc) {
    VocStart();
  } else if (oldMode == smVoc) {
    VocStop();
  }
  if (newMode == smMidi) {
    if (!MidiStart(StartSettings.SbPort)) SoundMode = oldMode;  // MidiStart has told why
  } else if (oldMode == smMidi) {
    MidiStop(StartSettings.SbPort);
  }
  // Back in Speaker-Voc after a MIDI start that failed: its samples are read anew, as on every
  // switch into it.
  if (SoundMode == smSpeakerVoc && newMode != smSpeakerVoc) samplesLoaded();
}

void StartSoundModeDevices() {
  if (cardSamplesRefused(SoundMode)) {
    // The settings name a channel the samples cannot take: the run goes on with the FM sound,
    // which every card has, rather than ending at the first step.
    ReportError(MessageKind::Confirmation, kSoundModeRefusedText);
    SoundMode = smFm;
  }
  switch (SoundMode) {
    case smVoc:
      VocStart();
      loadStartVoices();
      break;
    case smSpeakerVoc:
      loadStartVoices();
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
