#include "host/midi/fluid_synth_sink.h"

#include <fluidsynth.h>

#include <stdexcept>

namespace host {
namespace {

// FluidSynth's own log lines would interleave with the terminal; its failures are reported
// by this sink instead.
void quietLog(int, const char*, void*) {}

}  // namespace

struct FluidSynthSink::Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Synth() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

FluidSynthSink::FluidSynthSink(const std::string& soundFont, Mixer& mixer)
    : synth_(std::make_unique<Synth>()), mixer_(mixer) {
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quietLog, nullptr);
  synth_->settings = new_fluid_settings();
  if (synth_->settings == nullptr) throw std::runtime_error("cannot set up the MIDI synthesizer");
  fluid_settings_setnum(synth_->settings, "synth.sample-rate", Mixer::kSampleRate);
  fluid_settings_setint(synth_->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(synth_->settings, "synth.threadsafe-api", 0);
  synth_->synth = new_fluid_synth(synth_->settings);
  if (synth_->synth == nullptr) throw std::runtime_error("cannot start the MIDI synthesizer");
  if (fluid_synth_sfload(synth_->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    throw std::runtime_error("cannot load sound font " + soundFont);
  }
  mixer_.addSource(*this);
}

FluidSynthSink::~FluidSynthSink() { mixer_.removeSource(*this); }

void FluidSynthSink::send(const MidiMessage& message, std::int64_t) {
  fluid_synth_t* s = synth_->synth;
  const auto& b = message.bytes;
  const std::uint8_t status = message.status();
  const int channel = status & 0x0F;
  auto data = [&](std::size_t i) { return i < b.size() ? b[i] : 0; };
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, data(1)); break;
    case 0x90: fluid_synth_noteon(s, channel, data(1), data(2)); break;
    case 0xA0: fluid_synth_key_pressure(s, channel, data(1), data(2)); break;
    case 0xB0: fluid_synth_cc(s, channel, data(1), data(2)); break;
    case 0xC0: fluid_synth_program_change(s, channel, data(1)); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, data(1)); break;
    case 0xE0: fluid_synth_pitch_bend(s, channel, data(1) | (data(2) << 7)); break;
    default:
      if (status == 0xF0 && b.size() >= 2) {
        fluid_synth_sysex(s, reinterpret_cast<const char*>(b.data() + 1), static_cast<int>(b.size() - 2), nullptr,
                          nullptr, nullptr, 0);
      } else if (status == 0xFF) {
        fluid_synth_system_reset(s);
      }
      break;
  }
}

void FluidSynthSink::generate(float* out, std::size_t frames) {
  left_.resize(frames);
  right_.resize(frames);
  fluid_synth_write_float(synth_->synth, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
  for (std::size_t i = 0; i < frames; ++i) out[i] += 0.5f * (left_[i] + right_[i]);
}

}  // namespace host
