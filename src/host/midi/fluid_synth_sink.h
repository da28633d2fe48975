#pragma once
// The built-in General MIDI synthesizer: FluidSynth with a sound font, rendered into the mixer
// like an emulated device. Channel 10 plays the drum kit. FluidSynth starts the effect of a
// message at the beginning of its next 64-frame block, so a message takes effect within 64
// samples after the sample it was synced to.

#include <memory>
#include <string>
#include <vector>

#include "host/midi/midi_sink.h"

namespace host {

class FluidSynthSink : public MidiSink, public SoundSource {
 public:
  // Throws std::runtime_error when the synthesizer or the sound font cannot be loaded.
  FluidSynthSink(const std::string& soundFont, Mixer& mixer);
  ~FluidSynthSink() override;

  void send(const MidiMessage& message, std::int64_t time) override;
  SoundSource* soundSource() override { return this; }
  void generate(float* out, std::size_t frames) override;

 private:
  struct Synth;
  std::unique_ptr<Synth> synth_;
  Mixer& mixer_;
  std::vector<float> left_, right_;
};

}  // namespace host
