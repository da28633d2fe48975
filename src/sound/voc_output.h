#pragma once
// Playing a premixed voice: through the Sound Blaster by DMA (smVoc), or through the PC
// speaker by its zero crossings (smSpeakerVoc). Both work on the card settings of the start
// settings (SbPort, SbDma, SpeakerVocDelay).

#include "sound/voice_record.h"

// Whether the settings' DMA channel can carry the samples: one of the first controller's
// channels 0 to 3 (any other cannot be programmed, and would end the program at the first
// voice).
bool VocChannelUsable();

// The card's DSP reset and its speaker output on (smVoc begins).
void VocStart();
// The card's speaker output off and its DMA halted (smVoc ends).
void VocStop();

// Programs the DMA channel and the DSP for a single-cycle 8-bit output of the voice and
// returns at once; a voice still playing is replaced. A voice without samples plays nothing.
void PlayVoiceDma(const VoiceRecord& voice);

// Plays the voice on the speaker, 30 samples at a time as a tone of their zero crossings,
// and returns when it is done.
void PlayVoiceSpeaker(const VoiceRecord& voice);
