#pragma once
// Tones on the PC speaker: timer channel 2 (ports 0x42, 0x43) makes a square wave that port
// 0x61 (bits 0 and 1) gates to the speaker.

#include <cstdint>

// Starts a square wave of that frequency; it sounds until SpeakerOff or the next tone.
// 18 Hz or less does nothing.
void SpeakerTone(std::uint16_t hertz);
void SpeakerOff();
