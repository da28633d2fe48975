#pragma once
// The timing of a drummer who plays along (practice setting TimeHits): while a bar or a song
// plays, every F9, F10 or drum pad hit is timed against the nearest step as it sounded, by the
// moment its key or note arrived. When the playback ends with hits timed, they are added to the
// KLOPF_TIMING file and the practice log, and after Esc or the song's end the result window
// shows them beside the earlier practice with the same bar. With no hit timed nothing
// happens at all. HitsSound lets F9 and F10 sound while a bar plays.

#include <cstdint>

#include "playback/practice_hooks.h"

// The desktop listens to playback from its construction to its end.
void ListenForPractice();
void StopListeningForPractice();

// A bar starts (or goes on after a pause) or a song starts: its hits are timed from now on when
// the practice settings ask for it; a playback already timed goes on.
void BeginPracticeSession(bool song);
// The playback has ended; `showResult`: by Esc or at the song's end, so the result window opens.
void EndPracticeSession(bool showResult);

// F9 (cmHitBass) or F10 (cmHitSnare) on the desktop; `playing`: a bar plays.
void PracticeDrumKey(std::uint16_t key, bool playing);

// The listener of the step driver's steps while the desktop runs.
void PracticeStepSounded(const StepOnset& onset);
