#pragma once
// The FM chip's rhythm section (Yamaha OPL2 at ports 0x388/0x389): register writes with their
// waits, and the one-time set-up of the bass drum, snare and hi-hat instruments. Register 0xBD
// takes a VoiceCode unchanged: 0x20 rhythm mode on, 0x10 bass drum, 0x08 snare, 0x01 hi-hat.

#include <cstdint>

constexpr std::uint16_t kFmRegisterPort = 0x388;
constexpr std::uint16_t kFmDataPort = 0x389;
constexpr std::uint8_t kFmRhythmRegister = 0xBD;

// Selects the register, waits 1 ms, writes the value, waits 1 ms.
void FmWrite(std::uint8_t reg, std::uint8_t value);
// Clears registers 0 to 255, then programs the rhythm instruments; about 566 ms.
void FmSetup();
