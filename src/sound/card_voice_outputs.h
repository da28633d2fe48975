#pragma once
// The sample and MIDI sound modes as outputs of the voice dispatch: how smVoc, smMidi and
// smSpeakerVoc sound a step's VoiceCode and the metronome click.

// Puts the three outputs in their slots (SetVoiceOutput); once, at start-up.
void InstallCardVoiceOutputs();
