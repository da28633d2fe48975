/*
 * Sounds the PC speaker's square wave from port 0x61 and timer channel 2. A port write or timer
 * change first syncs the mixer to that moment, then updateTone recomputes the state that generate
 * reads, so earlier samples keep the old tone. generate adds to the buffer and carries phase_ over
 * to the next call.
 */
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr float kAmplitude = 0.25f;

// Correction around a step of the naive square wave (polynomial band-limited step).
double polyBlep(double t, double dt) {
  // Just after the step: dt 0.1 and t 0.05 give -0.25, so the naive 1 becomes 0.75. Just before
  // it, t 0.95 gives 0.25 and -1 becomes -0.75.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

Speaker::Speaker(Pit& pit, host::Mixer& mixer) : pit_(pit), mixer_(mixer) {
  pit_.setChannel2Listener(this);
  mixer_.addSource(*this);
}

Speaker::~Speaker() {
  pit_.setChannel2Listener(nullptr);
  mixer_.removeSource(*this);
}

std::uint8_t Speaker::readPort(std::uint16_t, EmuTime t) {
  const bool refresh = (t / 15085) & 1;  // DRAM refresh request toggles every 15 us
  const bool out2 = (control_ & 1) && pit_.channel2Output(t);
  return static_cast<std::uint8_t>((control_ & 0x0F) | (refresh ? 0x10 : 0) | (out2 ? 0x20 : 0));
}

void Speaker::writePort(std::uint16_t, std::uint8_t value, EmuTime t) {
  mixer_.sync(*this, samplePosition(t));
  // Compared before control_ is overwritten: a gate going from 0 to 1 restarts the wave.
  const bool gateRises = !(control_ & 1) && (value & 1);
  control_ = value & 0x0F;
  updateTone(gateRises);
}

void Speaker::channel2Changing(EmuTime t) { mixer_.sync(*this, samplePosition(t)); }

void Speaker::channel2Changed(EmuTime, bool restarted) { updateTone(restarted); }

void Speaker::updateTone(bool restart) {
  const double hz = static_cast<double>(kPitHz) / pit_.channel2Reload();
  increment_ = hz / host::Mixer::kSampleRate;
  // Above the output's Nyquist frequency the speaker cannot be heard as a tone anyway.
  sounding_ = (control_ & 3) == 3 && pit_.channel2IsSquareWave() && increment_ < 0.5;
  if (restart) phase_ = 0.0;
}

void Speaker::generate(float* out, std::size_t frames) {
  if (!sounding_) return;
  for (std::size_t i = 0; i < frames; ++i) {
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase_, increment_);
    // The falling edge lies half a period on; its correction is subtracted because that step goes
    // down.
    double shifted = phase_ + 0.5;
    if (shifted >= 1.0) shifted -= 1.0;
    value -= polyBlep(shifted, increment_);
    out[i] += kAmplitude * static_cast<float>(value);
    phase_ += increment_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace pc
