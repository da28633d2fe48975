#pragma once
// The steps' drums as a Standard MIDI File: every VoiceCode that PlayVoice sounds becomes the
// note-ons the MIDI sound mode sends for it (channel 10, the start settings' notes, the accent
// rule's velocity at CurrentStep), at the emulated time of the step, whatever mode sounds; each
// note is released a stroke's length later, or at the next step when that comes first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/midi/midi_file_sink.h"
#include "pc/emu_time.h"

class MidiStepRecorder {
 public:
  // Writes to the open `fd` (taken over; `name` in reports); times count from `origin` on the
  // emulated timeline. Throws when the file cannot be begun; a later failed write goes to `report`.
  MidiStepRecorder(int fd, const std::string& name, host::MidiFileFailureReport report, pc::EmuTime origin);
  // Writes into `out` instead (a file that takes other messages besides).
  MidiStepRecorder(std::unique_ptr<host::MidiSink> out, pc::EmuTime origin);

  void voiceSounded(std::uint8_t voiceCode, pc::EmuTime now);
  // Releases what still sounds, at the latest at `end`, and writes the file.
  void finish(pc::EmuTime end);

 private:
  struct HeldNote {
    std::uint8_t note;
    pc::EmuTime releaseAt;
  };
  void releaseUpTo(pc::EmuTime t);

  std::unique_ptr<host::MidiSink> file_;
  pc::EmuTime origin_;
  std::vector<HeldNote> held_;
};
