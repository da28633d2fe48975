#pragma once
// The built-in General MIDI synthesizer: FluidSynth with a sound font, rendered into the mixer
// like an emulated device. Channel 10 plays the drum kit. FluidSynth starts the effect of a
// message at the beginning of its next 64-frame block, so a message takes effect within 64
// samples after the sample it was synced to.

#include <memory>
#include <string>

#include "host/audio/mixer.h"
#include "host/midi/midi_sink.h"

namespace host {

// nullptr with the reason in `error` when the synthesizer or the sound font cannot be loaded.
std::unique_ptr<MidiSink> makeFluidSynthSink(const std::string& soundFont, Mixer& mixer, std::string& error);

}  // namespace host
