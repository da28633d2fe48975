#pragma once
// The PC speaker and system control port 0x61.
//
// Bit 0 of port 0x61 gates timer channel 2, bit 1 connects its output to the speaker. While
// both are set and channel 2 runs its mode 3 square wave, the speaker sounds that square wave,
// band-limited (polyBLEP) so that high pitches do not alias; otherwise it is silent. Reads of
// 0x61 give the written bits 0-3, the memory refresh toggle in bit 4 and channel 2's output in
// bit 5. Left out: the speaker cone's own filtering and the sound of toggling bit 1 by hand.

#include <cstdint>

#include "host/audio/mixer.h"
#include "pc/pit.h"
#include "pc/port_device.h"

namespace pc {

class Speaker : public PortDevice, public host::SoundSource, public PitChannel2Listener {
 public:
  Speaker(Pit& pit, host::Mixer& mixer);
  ~Speaker() override;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;

  void generate(float* out, std::size_t frames) override;

  void channel2Changing(EmuTime t) override;
  void channel2Changed(EmuTime t, bool restarted) override;

 private:
  void updateTone(bool restart);

  Pit& pit_;
  host::Mixer& mixer_;
  std::uint8_t control_ = 0;
  bool sounding_ = false;
  double phase_ = 0.0;      // position in the square wave's period, 0..1
  double increment_ = 0.0;  // per output sample
};

}  // namespace pc
