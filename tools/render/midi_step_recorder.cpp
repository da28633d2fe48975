/*
 * Turns each sounded voice into note-ons at once and keeps the struck notes until their note-offs
 * can be written. A release waits for the next voice or the end, since only then is it known
 * whether that cuts the stroke short. Times arrive on the emulated timeline and go out relative to
 * the origin.
 */
#include "midi_step_recorder.h"

#include <algorithm>
#include <stdexcept>

#include "common/playback_state.h"
#include "sound/midi_drum_notes.h"
#include "sound/midi_output.h"

namespace {

constexpr std::uint8_t kNoteOn = 0x99;   // channel 10
constexpr std::uint8_t kNoteOff = 0x89;  // channel 10
constexpr std::uint8_t kReleaseVelocity = 0x40;

std::unique_ptr<host::MidiFileSink> beginFile(int fd, const std::string& name, host::MidiFileFailureReport report) {
  std::string error;
  auto file = host::makeMidiFileSink(host::FileDescriptor(fd), name, std::move(report), error);
  if (!file) throw std::runtime_error(error);
  return file;
}

}  // namespace

MidiStepRecorder::MidiStepRecorder(int fd, const std::string& name, host::MidiFileFailureReport report, pc::EmuTime origin)
    : MidiStepRecorder(beginFile(fd, name, std::move(report)), origin) {}

MidiStepRecorder::MidiStepRecorder(std::unique_ptr<host::MidiSink> out, pc::EmuTime origin)
    : file_(std::move(out)), origin_(origin) {}

// Empties the whole list: a note due at 150 is released at 120 when t is 120, but at 150 when t is
// 200.
void MidiStepRecorder::releaseUpTo(pc::EmuTime t) {
  for (HeldNote& held : held_) {
    file_->send(host::MidiMessage{{kNoteOff, held.note, kReleaseVelocity}}, std::min(held.releaseAt, t) - origin_);
  }
  held_.clear();
}

void MidiStepRecorder::voiceSounded(std::uint8_t voiceCode, pc::EmuTime now) {
  // Must come before the new note-ons, or a drum struck again would have its new note ended by the
  // old release.
  releaseUpTo(now);
  const std::uint8_t velocity =
      AccentVelocity(PlaybackState.CurrentStep, PlaybackSettings.AccentBeat, PlaybackSettings.AccentCycle);
  for (MidiDrum drum : MidiDrumsOfVoiceCode(voiceCode)) {
    if (drum == MidiDrum::None) continue;
    const std::uint8_t note = MidiDrumNote(drum);
    file_->send(host::MidiMessage{{kNoteOn, note, velocity}}, now - origin_);
    held_.push_back({note, now + static_cast<pc::EmuTime>(kMidiStrokeMs) * pc::kNanosPerMs});
  }
}

void MidiStepRecorder::finish(pc::EmuTime end) {
  releaseUpTo(end);
  // Leaves file_ null, so no voice may be sounded after this.
  file_.reset();
}
