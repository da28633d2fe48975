/*
 * Sends MIDI messages one byte at a time, each byte as a DSP command write followed by the value
 * itself. The writes of a message are chained with &&, so the first failed write ends the message
 * and the false result travels up to the caller. MidiStart resets the DSP before its first
 * message, and MidiNoteOn takes the velocity from the step and the accent settings in force when
 * it is called.
 */
#include "sound/midi_output.h"

#include "common/playback_state.h"
#include "common/start_settings_record.h"
#include "sound/sb_driver.h"

namespace {

constexpr std::uint8_t kDspMidiOut = 0x38;

constexpr std::uint8_t kNoteOnChannel10 = 0x99;
constexpr std::uint8_t kNoteOffChannel10 = 0x89;
constexpr std::uint8_t kProgramChangeChannel1 = 0xC0;
constexpr std::uint8_t kControlChangeChannel1 = 0xB0;
constexpr std::uint8_t kLocalControl = 0x7A;
constexpr std::uint8_t kAllNotesOff = 0x7B;
constexpr std::uint8_t kReleaseVelocity = 0x40;
constexpr std::uint8_t kAccentedVelocity = 127;
constexpr std::uint8_t kPlainVelocity = 89;

bool ControlChange(std::uint16_t basePort, std::uint8_t controller, std::uint8_t value) {
  return MidiOut(basePort, kControlChangeChannel1) && MidiOut(basePort, controller) && MidiOut(basePort, value);
}

}  // namespace

bool MidiOut(std::uint16_t basePort, std::uint8_t value) {
  return DspWrite(basePort, kDspMidiOut) && DspWrite(basePort, value);
}

std::uint8_t AccentVelocity(std::uint8_t currentStep, std::int16_t accentBeat, std::int16_t accentCycle) {
  if (accentBeat <= 0) return kAccentedVelocity;
  const int step = currentStep + 1;
  // The accent dialog keeps the cycle at least the beat; a cycle of 0 is taken as no cycle.
  const int inCycle = accentCycle > 0 ? step % accentCycle : step;
  // Beat 3 in a cycle of 4 accents steps 3, 7 and 11, as 7 % 4 = 3. When beat and cycle are equal,
  // the remainder is 0 on the accented step, hence the last test; the middle one matters for a
  // beat beyond the cycle, which no remainder can reach.
  const bool accented = inCycle == accentBeat || step == accentBeat || (inCycle == 0 && accentBeat == accentCycle);
  return accented ? kAccentedVelocity : kPlainVelocity;
}

bool MidiNoteOn(std::uint16_t basePort, std::uint8_t note) {
  return MidiOut(basePort, kNoteOnChannel10) && MidiOut(basePort, note) &&
         MidiOut(basePort, AccentVelocity(PlaybackState.CurrentStep, PlaybackSettings.AccentBeat,
                                          PlaybackSettings.AccentCycle));
}

bool MidiNoteOff(std::uint16_t basePort, std::uint8_t note) {
  return MidiOut(basePort, kNoteOffChannel10) && MidiOut(basePort, note) && MidiOut(basePort, kReleaseVelocity);
}

bool MidiStart(std::uint16_t basePort) {
  if (!DspReset(basePort)) return false;
  // A write that fails has said so and left the mode; the rest of the sequence is dropped.
  (void)(ControlChange(basePort, kLocalControl, 0) && MidiOut(basePort, kProgramChangeChannel1) &&
         MidiOut(basePort, static_cast<std::uint8_t>(StartSettings.MidiProgram & 0xFF)));
  // Only the reset decides the result; a later failed write shows in SoundMode.
  return true;
}

void MidiStop(std::uint16_t basePort) {
  (void)(ControlChange(basePort, kAllNotesOff, 0) && ControlChange(basePort, kLocalControl, 0x7F));
}
