#pragma once
// The start settings of a first start, when "klopf.ini" does not exist: the values of a
// machine without a card, sound mode FM, then the sound card detection with its notices on
// the text screen, whose findings replace the card values.

#include <cstdint>

// The detection with its notices: true and the card's base port, interrupt line and 8-bit DMA
// channel when a card was found; it sets StartSettings.MidiVocOk.
using SoundCardDetection = bool (*)(std::uint16_t& port, std::uint8_t& irq, std::uint8_t& dma);

// Until one is set, no card is found and no notice is shown.
void SetSoundCardDetection(SoundCardDetection detection);

// Sets every start setting to its first-start value; true when a card was found.
bool SetFirstStartSettings();
