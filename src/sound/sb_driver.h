#pragma once
// The Sound Blaster driver's run-time layer: DSP reset and DSP write on the card's base port,
// and the DMA controller's page and address for a sample buffer. Used by sample and MIDI
// output with the base port and DMA channel of the start settings.

#include <cstdint>
#include <string_view>

#include "text/cp437.h"

constexpr std::uint16_t kDspResetPort = 0x6;       // base + : 1, then 0
constexpr std::uint16_t kDspReadDataPort = 0xA;    // base + : the DSP's answer
constexpr std::uint16_t kDspWritePort = 0xC;       // base + : command or data; bit 7 set: busy
constexpr std::uint16_t kDspReadStatusPort = 0xE;  // base + : bit 7 set: a byte is waiting
constexpr std::uint8_t kDspResetAnswer = 0xAA;

constexpr std::string_view kDspResetFailedText =
    "DSP konnte nicht initialisiert werden! Die Midiausgabe wird vermutlich von der Soundkarte nicht unterstützt."_cp437;
constexpr std::string_view kDspWriteFailedText =
    "Beschreiben des DSP nicht möglich -> Klangausgabe war zu schnell. Evtl. Rechner neu starten !"_cp437;

// Resets the DSP and waits for its answer 0xAA; false (after an error box) when none came.
bool DspReset(std::uint16_t basePort);

// Writes a byte once the DSP can take it. A DSP that stays busy does not get the byte: an
// error box says so, the sound mode falls back to the speaker, and the result is false, so
// that the caller drops the rest of its sequence (one box, not one per byte). Inside an
// interrupt handler the box is only noted; ReportDeferredDspWriteFailure shows it afterwards.
bool DspWrite(std::uint16_t basePort, std::uint8_t value);

// For the main flow, outside any handler: shows the box of a DSP write that failed inside an
// interrupt handler since the last call, once.
void ReportDeferredDspWriteFailure();

// The page and address of a buffer for an 8-bit DMA channel (0 to 3). Any other channel is
// written on the text screen as an error and ends the program with exit code 1.
void SetDmaAddress(std::uint8_t channel, std::uint32_t physicalAddress);
