#include "sound/fm_rhythm.h"

#include <array>

#include "devices/device_access.h"

namespace {

struct FmRegisterValue {
  std::uint8_t reg;
  std::uint8_t value;
};

// The rhythm instruments, in the order they are written. Channel 7 carries the hi-hat
// (operator 0x11) and the snare (operator 0x14), channel 6 the bass drum (0x10 and 0x13).
constexpr std::array<FmRegisterValue, 27> kRhythmInstruments = {{
    {0x01, 0x20},  // waveform selection enabled
    {0x31, 0x00}, {0x51, 0x00}, {0x71, 0xD8}, {0x91, 0x46}, {0xF1, 0x02},  // hi-hat
    {0xA7, 0x00}, {0xB7, 0x02},                                                         // channel 7 frequency
    {0x34, 0x00}, {0x54, 0x00}, {0x74, 0xF8}, {0x94, 0xD6}, {0xF4, 0x00},               // snare
    {0xA7, 0x00}, {0xB7, 0x02},                                                         // channel 7 again
    {0x30, 0x00}, {0x50, 0x00}, {0x70, 0xA6}, {0x90, 0x46}, {0xF0, 0x00},               // bass drum, op. 1
    {0x33, 0x02}, {0x53, 0x00}, {0x73, 0xA8}, {0x93, 0x42}, {0xF3, 0x00},               // bass drum, op. 2
    {0xA6, 0xFF}, {0xB6, 0x04},                                                         // channel 6 frequency
}};

}  // namespace

void FmWrite(std::uint8_t reg, std::uint8_t value) {
  PortOut(kFmRegisterPort, reg);
  DelayMs(1);
  PortOut(kFmDataPort, value);
  DelayMs(1);
}

void FmSetup() {
  for (int reg = 0; reg <= 0xFF; ++reg) FmWrite(static_cast<std::uint8_t>(reg), 0);
  for (const FmRegisterValue& write : kRhythmInstruments) FmWrite(write.reg, write.value);
}
