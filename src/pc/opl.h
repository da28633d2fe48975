#pragma once
// The Yamaha YM3812 (OPL2) FM chip at 0x388/0x389, as on AdLib and Sound Blaster cards.
//
// A write to the even port selects a register, a write to the odd port writes it. The chip
// itself is AdPlug's emulation of it by Woody (the one from DOSBox), which renders the rhythm
// section (bass drum, snare, tom, cymbal, hi-hat in register 0xBD) with the noise and phase-bit
// mixing of the real chip; each register write takes effect at the sample of its emulated time.
// The status port reads the two timers' overflow flags (timer 1 counts 80 us, timer 2 320 us
// units), as AdLib detection expects. The output passes the card's AC coupling (a high pass of
// a few hertz), which keeps the DC of the rectified waveforms off the mix. Left out: the
// timers' interrupt line and the CSM speech mode.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/mixer.h"
#include "pc/machine.h"
#include "pc/port_device.h"

class Copl;

namespace pc {

class Opl : public PortDevice, public host::SoundSource, public Component {
 public:
  static constexpr std::uint16_t kAddressPort = 0x388;
  static constexpr std::uint16_t kDataPort = 0x389;

  explicit Opl(Machine& machine);
  ~Opl() override;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;
  void generate(float* out, std::size_t frames) override;

 private:
  struct Timer {
    std::uint8_t value = 0;
    bool running = false;
    bool masked = false;
    EmuTime start = 0;
    EmuTime clearedAt = 0;
    EmuTime unit = 0;
    bool overflowed(EmuTime t) const;
  };

  void writeRegister(std::uint8_t reg, std::uint8_t value, EmuTime t);

  Machine& machine_;
  std::unique_ptr<Copl> chip_;
  std::uint8_t selected_ = 0;
  Timer timers_[2];
  std::vector<std::int16_t> buffer_;
  double dcInput_ = 0.0, dcOutput_ = 0.0;
};

}  // namespace pc
