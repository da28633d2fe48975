/*
 * Splits register writes between two timers, kept here as arithmetic on emulated time, and an
 * emulated chip that makes the sound. Nothing ticks: a status read works out from the start and
 * clear times whether a timer has overflowed. The mixer collects the chip's samples through
 * generate().
 */
#include "pc/opl.h"

#include <adplug/wemuopl.h>

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr std::uint8_t kTimer1 = 0x02;
constexpr std::uint8_t kTimer2 = 0x03;
constexpr std::uint8_t kTimerControl = 0x04;
constexpr std::uint8_t kResetFlags = 0x80;
constexpr std::uint8_t kStatusIrq = 0x80;
constexpr std::uint8_t kStatusOplTwo = 0x06;  // the low bits an OPL2 reads, an OPL3 does not
constexpr float kGain = 1.0f / 32768.0f;
constexpr double kCouplingHz = 5.0;
const double kCouplingPole = 1.0 - 2.0 * M_PI * kCouplingHz / host::Mixer::kSampleRate;

}  // namespace

bool Opl::Timer::overflowed(EmuTime t) const {
  if (!running || masked) return false;
  const EmuTime period = (256 - value) * unit;
  // The first overflow after the flags were last cleared.
  const EmuTime since = std::max<EmuTime>(clearedAt - start, 0);
  // The division counts whole periods up to the clearing; one more gives the first overflow
  // strictly after it. With value 255 and unit 80000, cleared 200000 after the start, that is
  // 240000 after the start.
  const EmuTime next = start + (since / period + 1) * period;
  return next <= t;
}

Opl::Opl(Machine& machine) : machine_(machine) {
  chip_ = std::make_unique<CWemuopl>(host::Mixer::kSampleRate, true, false);
  chip_->init();
  timers_[0].unit = 80'000;
  timers_[1].unit = 320'000;
  machine_.bus().claim(kAddressPort, kDataPort, *this);
  machine_.mixer().addSource(*this);
}

Opl::~Opl() {
  machine_.mixer().removeSource(*this);
  machine_.bus().release(*this);
}

std::uint8_t Opl::readPort(std::uint16_t port, EmuTime t) {
  if (port & 1) return 0xFF;
  std::uint8_t status = kStatusOplTwo;
  if (timers_[0].overflowed(t)) status |= 0x40;
  if (timers_[1].overflowed(t)) status |= 0x20;
  if (status & 0x60) status |= kStatusIrq;
  return status;
}

void Opl::writePort(std::uint16_t port, std::uint8_t value, EmuTime t) {
  if (port & 1) {
    writeRegister(selected_, value, t);
  } else {
    selected_ = value;
  }
}

void Opl::writeRegister(std::uint8_t reg, std::uint8_t value, EmuTime t) {
  if (reg == kTimer1 || reg == kTimer2) {
    timers_[reg - kTimer1].value = value;
    return;
  }
  if (reg == kTimerControl) {
    // With the reset bit set the other bits are ignored, so both timers keep their masks and
    // running state.
    if (value & kResetFlags) {
      for (Timer& timer : timers_) timer.clearedAt = t;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      Timer& timer = timers_[i];
      timer.masked = value & (0x40 >> i);
      const bool start = value & (1 << i);
      if (start && !timer.running) timer.start = timer.clearedAt = t;
      timer.running = start;
    }
    return;
  }
  // Samples before this write must be rendered with the old register values, so the mixer catches
  // up first.
  machine_.mixer().sync(*this, samplePosition(t));
  chip_->write(reg, value);
}

void Opl::generate(float* out, std::size_t frames) {
  buffer_.resize(frames);
  chip_->update(buffer_.data(), static_cast<int>(frames));
  for (std::size_t i = 0; i < frames; ++i) {
    const double x = buffer_[i] * kGain;
    // A constant input cancels in the difference, and the remaining output shrinks by the pole at
    // each sample; both values carry over between calls.
    dcOutput_ = x - dcInput_ + kCouplingPole * dcOutput_;
    dcInput_ = x;
    out[i] += static_cast<float>(dcOutput_);
  }
}

}  // namespace pc
