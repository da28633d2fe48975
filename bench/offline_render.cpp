// Offline rendering speed of the emulated sound hardware: one minute of virtual time with FM
// drums, a DMA sample and MIDI notes (FluidSynth) on every 125 ms step, mixed at 48 kHz.
// Prints the wall time and the factor over real time (goal: at least 50 on one core).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devices/device_access.h"

namespace {

constexpr std::uint16_t kBase = 0x220;
constexpr std::uint32_t kSample = 0x20000;
constexpr int kSteps = 480;  // 60 s of 125 ms steps

void DspWrite(std::uint8_t value) {
  while (PortIn(kBase + 0xC) & 0x80) {
  }
  PortOut(kBase + 0xC, value);
}

void FmWrite(std::uint8_t reg, std::uint8_t value) {
  PortOut(0x388, reg);
  PortOut(0x389, value);
}

void Midi(std::uint8_t status, std::uint8_t a, std::uint8_t b) {
  for (std::uint8_t byte : {status, a, b}) {
    DspWrite(0x38);
    DspWrite(byte);
  }
}

void PlaySample() {
  const std::uint16_t count = 799;
  PortOut(0x0A, 0x05);
  PortOut(0x0C, 0);
  PortOut(0x0B, 0x49);
  PortOut(0x83, kSample >> 16);
  PortOut(0x02, 0x00);
  PortOut(0x02, 0x00);
  PortOut(0x03, count & 0xFF);
  PortOut(0x03, count >> 8);
  PortOut(0x0A, 0x01);
  DspWrite(0x40);
  DspWrite(131);
  DspWrite(0x14);
  DspWrite(count & 0xFF);
  DspWrite(count >> 8);
}

}  // namespace

int main() {
  ::setenv("KLOPF_MIDI", "synth", 0);
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  pc::Machine& machine = devices::TheMachine();
  {
    auto guard = machine.lock();
    for (std::uint32_t k = 0; k < 800; ++k) {
      const double decay = std::exp(-static_cast<double>(k) / 200);
      machine.memory().write(kSample + k, static_cast<std::uint8_t>(128 + 120 * decay * std::sin(k * 0.3)));
    }
  }
  for (int reg = 0; reg < 256; ++reg) FmWrite(static_cast<std::uint8_t>(reg), 0);
  const std::uint8_t rhythm[][2] = {{0x01, 0x20}, {0x31, 0x00}, {0x71, 0xD8}, {0x91, 0x46}, {0xF1, 0x02},
                                    {0xB7, 0x02}, {0x74, 0xF8}, {0x94, 0xD6}, {0x70, 0xA6}, {0x90, 0x46},
                                    {0x33, 0x02}, {0x73, 0xA8}, {0x93, 0x42}, {0xA6, 0xFF}, {0xB6, 0x04}};
  for (const auto& w : rhythm) FmWrite(w[0], w[1]);
  PortOut(kBase + 6, 1);
  DelayUs(3);
  PortOut(kBase + 6, 0);
  DelayUs(100);
  PortIn(kBase + 0xA);
  DspWrite(0xD1);
  Midi(0xC9, 0, 0);  // the synthesizer loads its sound font here, before the clock starts

  const auto start = std::chrono::steady_clock::now();
  for (int step = 0; step < kSteps; ++step) {
    const bool bass = step % 4 == 0, snare = step % 4 == 2;
    FmWrite(0xBD, static_cast<std::uint8_t>(0x21 | (bass ? 0x10 : 0) | (snare ? 0x08 : 0)));
    PlaySample();
    Midi(0x99, bass ? 35 : 42, 100);
    DelayMs(80);
    FmWrite(0xBD, 0x20);
    Midi(0x89, bass ? 35 : 42, 0x40);
    DelayMs(45);
  }
  machine.finishAudio();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rendered = kSteps * 0.125;
  std::printf("offline render: %.1f s of FM, DMA sample and MIDI in %.3f s wall time: %.0fx real time\n", rendered,
              seconds, rendered / seconds);
  devices::UseMachine(nullptr);
  return 0;
}
