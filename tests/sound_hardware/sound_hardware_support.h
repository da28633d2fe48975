#pragma once
// What the sound hardware tests share: a virtual-time machine writing a WAV file, with the
// environment (BLASTER, KLOPF_MIDI ...) it is built under, and the DSP protocol.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/device_access.h"

namespace sound_test {

// Switches on a virtual-time machine under the given environment; samples() switches it off
// and gives what it sounded like.
class WavMachine {
 public:
  explicit WavMachine(std::vector<std::pair<std::string, std::string>> environment = {});
  ~WavMachine();
  WavMachine(const WavMachine&) = delete;
  WavMachine& operator=(const WavMachine&) = delete;

  std::vector<float> samples();
  pc::EmuTime now() const { return pc::Machine::current()->now(); }

 private:
  std::string path_;
  std::vector<std::string> names_;
  bool off_ = false;
};

constexpr std::uint16_t kBase = 0x220;

// The driver's side of the DSP: reset and wait for 0xAA, write when not busy.
bool DspReset(std::uint16_t base = kBase);
void DspWrite(std::uint8_t value, std::uint16_t base = kBase);
std::uint8_t DspRead(std::uint16_t base = kBase);

// Programs DMA channel 1 for a single-cycle read of `length` bytes at a physical address.
void ProgramDmaChannel1(std::uint32_t address, std::uint16_t length);

}  // namespace sound_test
