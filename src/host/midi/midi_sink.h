#pragma once
// Where the MIDI messages of the emulated card's MIDI port go, chosen by KLOPF_MIDI:
//   synth (default)    the built-in General MIDI synthesizer, sounding in the mixer
//                      (FluidSynth with KLOPF_SOUNDFONT, default the TimGM6mb sound font)
//   alsa               an ALSA sequencer output port "KLOPF" for other programs to connect to
//   alsa:CLIENT:PORT   the same, connected to that port
//   jack               a JACK MIDI output port "midi_out" of the client "klopf", each message
//                      at the frame of its moment, in step with the JACK audio output
//   file:PATH          a Standard MIDI File of the messages with their times, whole after
//                      every message (a pipe or a device takes it at the end)
//   none               dropped
// A sink that cannot be opened says so in one line on stderr and drops the messages instead.

#include <cstdint>
#include <memory>
#include <string>

#include "host/midi/midi_message.h"
#include "host/audio/mixer.h"

namespace host {

class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // `time`: nanoseconds on the emulated timeline; messages arrive in time order.
  virtual void send(const MidiMessage& message, std::int64_t time) = 0;
  // A sink that sounds in the mixer: render it up to a message's sample before send().
  virtual SoundSource* soundSource() { return nullptr; }
};

struct MidiSinkChoice {
  std::string spec = "synth";  // KLOPF_MIDI
  std::string soundFont;       // KLOPF_SOUNDFONT; empty for the default
  static MidiSinkChoice fromEnvironment();
};

std::unique_ptr<MidiSink> makeMidiSink(const MidiSinkChoice& choice, Mixer& mixer);

}  // namespace host
