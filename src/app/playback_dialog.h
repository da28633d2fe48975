#pragma once
// The options dialog ("Optionen", and "Takt laden" for the load-bar command): the bar to play
// from the bar file's list or typed, tempo, repetitions, DB, count-in, simultaneous hits and
// human error. OK applies them to the playback settings; Abbruch changes nothing.

#include "tv/tdatarecord.h"

// The dialog's data, kept for the whole run and refreshed from the current values each time
// the dialog opens: bar number, tempo, repetitions, DB, count-in, simultaneous (check box
// words), the bar list, human error.
extern TDataRecord OptionsRecord;

enum class PlaybackDialogResult {
  Done,           // confirmed or cancelled; the values are as the user left them
  EditNewNumber,  // confirmed with a number not yet in the file, and the user wants it made
};

// Runs the dialog; titleOptions chooses "Optionen" over "Takt laden".
PlaybackDialogResult RunPlaybackDialog(bool titleOptions);
