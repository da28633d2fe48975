#pragma once
// What the playback commands do to the playback values; the desktop's command dispatch calls
// them (start with count-in, stop, pause, faster, slower, the two drum keys, DB).

class TBarPlayer;

// cmStart: with CountIn, and not yet playing, eight steps of count-in on CurrentStep (its
// rolled drums blanked first), then Playing. Started from the top (step 0 of the first
// repetition), it begins a practice run, at the trainer's start tempo when that is on.
void StartPlayback(TBarPlayer& player);
// cmStop: back to step 0 of the first repetition, Playing off; no sound is cut off.
void StopPlayback();
// cmPause: Playing toggles; the position stays.
void PausePlayback();
// cmFaster, cmSlower: two quarter notes per minute, within 20..220; a tempo outside that range
// is never moved against the key (- keeps a tempo below 20, + one above 220).
void PlayFaster();
void PlaySlower();
// cmHitBass, cmHitSnare: the drum sounds, only while nothing plays.
void HitBass();
void HitSnare();
// cmToggleDb: the bass drum on every step, on or off.
void ToggleDb();
