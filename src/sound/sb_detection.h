#pragma once
// The Sound Blaster driver's detection layer, run only at a first start: it finds the base
// port by DSP resets, asks the DSP version, and finds the interrupt line and the 8-bit (on DSP
// version 4 also the 16-bit) DMA channel by starting one-sample transfers and seeing which
// interrupt arrives. When a line was found, its handler stays installed until the program ends
// and acknowledges the card's end-of-transfer interrupts.

#include <atomic>
#include <cstdint>
#include <string_view>

constexpr std::uint8_t kSbNone = 0xFF;

struct SbDetectionRecord {
  std::uint16_t BasePort = 0x210;
  std::atomic<std::uint8_t> InterruptLine{kSbNone};  // 2, 5, 7 or 10; written by the handler
  std::uint8_t Dma8 = kSbNone;                       // 1 or 3
  std::uint8_t Dma16 = kSbNone;                      // 5, 6 or 7
  std::uint8_t DspMajor = 0;
  std::uint8_t DspMinor = 0;
  // 1 while a transfer runs, 0 after its interrupt, 0xFFFF for a 16-bit transfer without channel.
  std::atomic<std::uint16_t> TransferState{0};
  std::uint16_t Rate = 8000;
  std::uint16_t Length = 0;
  std::uint8_t Flags = 0;  // bit 1: 16-bit samples
  std::uint8_t LastCommand = 0;
  std::atomic<void (*)()> CompletionCallback{nullptr};  // called by the handler after each transfer
};

extern SbDetectionRecord SbDetection;

// The start values: base port 0x210, no interrupt line, no DMA channels.
void SbDetectionDefaults();

// One of the base ports a card can be set to (0x210 to 0x280 in steps of 0x10).
bool IsSoundBlasterBasePort(std::uint16_t port);

// The DSP major version of the card found (0 when none answered); its values in SbDetection.
std::uint8_t DetectSoundBlaster();

// The card's name by its DSP major version (at most 20 characters).
std::string_view SoundBlasterName(std::uint8_t dspMajor);
