/*
 * Gives the sound tests a machine that runs on virtual time and records into a temporary WAV file,
 * with helpers that reach the DSP and DMA channel 1 through their ports. A test does its port work
 * while the machine runs and then asks for the samples, which shuts the machine down first. For a
 * transfer, the DMA channel is programmed before the DSP command is written.
 */
#include "sound_hardware_support.h"

#include <cstdlib>
#include <filesystem>

#include "support/wav_reader.h"

namespace sound_test {
namespace {
// Together with the process id, this keeps the file names of several machines apart.
int machineCount = 0;
}

WavMachine::WavMachine(std::vector<std::pair<std::string, std::string>> environment)
    : path_((std::filesystem::temp_directory_path() /
             ("klopf_sound_hw_" + std::to_string(::getpid()) + "_" + std::to_string(machineCount++) + ".wav"))
                .string()) {
  // The variables must be set before the machine is built, and their names are kept so that the
  // destructor can unset them.
  for (const auto& [name, value] : environment) {
    ::setenv(name.c_str(), value.c_str(), 1);
    names_.push_back(name);
  }
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "wav:" + path_;
  devices::UseMachine(std::make_unique<pc::Machine>(config));
}

WavMachine::~WavMachine() {
  // Skipped if samples() has already shut the machine down.
  if (!off_) devices::UseMachine(nullptr);
  for (const std::string& name : names_) ::unsetenv(name.c_str());
  std::filesystem::remove(path_);
}

std::vector<float> WavMachine::samples() {
  devices::UseMachine(nullptr);
  off_ = true;
  return testing_support::readWav(path_).samples;
}

bool DspReset(std::uint16_t base) {
  PortOut(base + 6, 1);
  DelayUs(3);
  PortOut(base + 6, 0);
  for (int i = 0; i < 1000; ++i) {
    // The data port is read only once bit 7 reports a waiting byte.
    if ((PortIn(base + 0xE) & 0x80) && PortIn(base + 0xA) == 0xAA) return true;
  }
  return false;
}

// Gives up waiting after 10000 polls and then writes anyway.
void DspWrite(std::uint8_t value, std::uint16_t base) {
  for (int i = 0; i < 10000 && (PortIn(base + 0xC) & 0x80); ++i) {
  }
  PortOut(base + 0xC, value);
}

std::uint8_t DspRead(std::uint16_t base) {
  for (int i = 0; i < 10000 && !(PortIn(base + 0xE) & 0x80); ++i) {
  }
  return PortIn(base + 0xA);
}

// The controller counts one less than the bytes to move, so 800 is programmed as 799, and a length
// of 0 would wrap to 65535. The buffer must not cross a 64K boundary, as the address wraps inside
// its page.
void ProgramDmaChannel1(std::uint32_t address, std::uint16_t length) {
  const std::uint16_t count = static_cast<std::uint16_t>(length - 1);
  PortOut(0x0A, 0x05);
  PortOut(0x0C, 0);
  PortOut(0x0B, 0x49);
  PortOut(0x83, static_cast<std::uint8_t>(address >> 16));
  PortOut(0x02, static_cast<std::uint8_t>(address));
  PortOut(0x02, static_cast<std::uint8_t>(address >> 8));
  PortOut(0x03, static_cast<std::uint8_t>(count));
  PortOut(0x03, static_cast<std::uint8_t>(count >> 8));
  PortOut(0x0A, 0x01);
}

}  // namespace sound_test
