#pragma once
// MIDI output through the Sound Blaster's DSP (command 0x38 before every byte): drum notes on
// channel 10, program change and controllers on channel 1, each message with its own status
// byte. Accents exist only here: accented steps get velocity 127, the others 89.

#include <cstdint>

// The note of the metronome click.
constexpr std::uint8_t kMidiClickNote = 31;

// Each is false once a DSP write has failed (its box shown, the mode left for the speaker);
// the caller then drops the rest of its sequence.
bool MidiOut(std::uint16_t basePort, std::uint8_t value);
bool MidiNoteOn(std::uint16_t basePort, std::uint8_t note);
bool MidiNoteOff(std::uint16_t basePort, std::uint8_t note);

// The velocity of a note-on on that step (counted from 0) under the accent rule: 127 for every
// note when accentBeat is 0 or less.
std::uint8_t AccentVelocity(std::uint8_t currentStep, std::int16_t accentBeat, std::int16_t accentCycle);

// DSP reset, local control off and the settings' program; false (after the reset's error box)
// when the DSP did not answer.
bool MidiStart(std::uint16_t basePort);
// All notes off and local control on.
void MidiStop(std::uint16_t basePort);
