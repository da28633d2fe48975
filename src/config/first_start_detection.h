#pragma once
// The sound card detection of a first start with its notices on the plain text screen: the
// warning that detection may hang the machine, what was found, and why sample and MIDI output
// are not possible when there is no card or it is not on DMA channel 1. Each notice waits for
// Return.

#include <cstdint>
#include <string>

// Runs the card detection; when a card was found, true and its base port, interrupt line and
// 8-bit DMA channel (otherwise the outputs are not touched). Sets StartSettings.MidiVocOk.
bool DetectSoundCardWithNotice(std::uint16_t& port, std::uint8_t& irq, std::uint8_t& dma);

// The hexadecimal digits of n behind one "0" (0x220 gives "0220", 0 gives "0").
std::string HexDigits(unsigned n);
// Writes HexDigits(n) on the text screen.
void WriteHexDigits(unsigned n);
