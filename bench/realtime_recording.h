#pragma once
// The set-up of the tap timing benchmarks: a real-time PC with the null sink, the card's
// sample output (smVoc, whose voices return at once) with the shipped samples, the millisecond
// timer installed and the click on at tempo 120, ready for TakeTaps; and its end.

void StartRealtimeRecording();
void EndRealtimeRecording();
