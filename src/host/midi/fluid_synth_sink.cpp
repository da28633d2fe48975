/*
 * Plays MIDI messages on a FluidSynth synthesizer and adds its sound to the mixer's output. The
 * sink is both the receiver of messages and a sound source: send() changes the synthesizer's
 * state, and generate() renders the following samples from that state. Messages carry no time into
 * the synthesizer, so the order of send() and generate() calls alone decides where a message is
 * heard.
 */
#include "host/midi/fluid_synth_sink.h"

#include <fluidsynth.h>

#include <vector>

namespace host {
namespace {

// FluidSynth's own log lines would interleave with the terminal; its failures are reported
// by this sink instead.
void quietLog(int, const char*, void*) {}

class FluidSynthSink : public MidiSink, public SoundSource {
 public:
  explicit FluidSynthSink(Mixer& mixer) : mixer_(mixer) {}
  ~FluidSynthSink() override {
    // Leaves the mixer before the members are destroyed, so that it holds no source whose
    // synthesizer is gone. A sink whose open() failed was never added.
    if (inMixer_) mixer_.removeSource(*this);
  }

  bool open(const std::string& soundFont, std::string& error) {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quietLog, nullptr);
    settings_.reset(new_fluid_settings());
    if (!settings_) return failed("cannot set up the MIDI synthesizer", error);
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", Mixer::kSampleRate);
    fluid_settings_setint(settings_.get(), "synth.cpu-cores", 1);
    // Without FluidSynth's own locking, send() and generate() must not run at the same time.
    fluid_settings_setint(settings_.get(), "synth.threadsafe-api", 0);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) return failed("cannot start the MIDI synthesizer", error);
    // The 1 makes the channels take up their presets from the newly loaded font.
    if (fluid_synth_sfload(synth_.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
      return failed("cannot load sound font " + soundFont, error);
    }
    // Joins the mixer last, when generate() has a synthesizer to render from.
    mixer_.addSource(*this);
    inMixer_ = true;
    return true;
  }

  void send(const MidiMessage& message, std::int64_t time) override;
  SoundSource* soundSource() override { return this; }
  void generate(float* out, std::size_t frames) override;

 private:
  static bool failed(std::string why, std::string& error) {
    error = std::move(why);
    return false;
  }

  struct DeleteSettings {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
  };
  struct DeleteSynth {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
  };
  Mixer& mixer_;
  bool inMixer_ = false;
  std::unique_ptr<fluid_settings_t, DeleteSettings> settings_;
  std::unique_ptr<fluid_synth_t, DeleteSynth> synth_;  // after its settings: it goes first
  std::vector<float> left_, right_;
};

void FluidSynthSink::send(const MidiMessage& message, std::int64_t) {
  fluid_synth_t* s = synth_.get();
  const auto& b = message.bytes;
  const std::uint8_t status = message.status();
  const int channel = status & 0x0F;
  // A data byte missing from a short message reads as 0.
  auto data = [&](std::size_t i) { return i < b.size() ? b[i] : 0; };
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, data(1)); break;
    case 0x90: fluid_synth_noteon(s, channel, data(1), data(2)); break;
    case 0xA0: fluid_synth_key_pressure(s, channel, data(1), data(2)); break;
    case 0xB0: fluid_synth_cc(s, channel, data(1), data(2)); break;
    case 0xC0: fluid_synth_program_change(s, channel, data(1)); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, data(1)); break;
    // Two 7-bit halves, low one first: bytes 0x00 0x40 give 0 | (64 << 7) = 8192, the centre of
    // the bend range.
    case 0xE0: fluid_synth_pitch_bend(s, channel, data(1) | (data(2) << 7)); break;
    default:
      if (status == 0xF0 && b.size() >= 2) {
        // FluidSynth takes a System Exclusive without its framing, so the first and last bytes are
        // left off: a 6-byte message passes 4 bytes, starting at the second.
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
  fluid_synth_write_float(synth_.get(), static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
  // Adds to what other sources have put in the buffer, and folds stereo to mono by averaging: 0.4
  // left and 0.2 right add 0.3.
  for (std::size_t i = 0; i < frames; ++i) out[i] += 0.5f * (left_[i] + right_[i]);
}

}  // namespace

std::unique_ptr<MidiSink> makeFluidSynthSink(const std::string& soundFont, Mixer& mixer, std::string& error) {
  auto sink = std::make_unique<FluidSynthSink>(mixer);
  if (!sink->open(soundFont, error)) return nullptr;
  return sink;
}

}  // namespace host
