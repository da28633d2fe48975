#pragma once
// The program's command numbers. Menu items, their hot keys and the status line keys all
// produce these; TRhythmApp::handleEvent carries them out.

#include <cstdint>

enum : std::uint16_t {
  cmStart = 100,
  cmStop = 101,
  cmPause = 102,
  cmSaveBar = 103,
  cmToggleDb = 105,
  cmNewBar = 106,
  cmLoadBarFile = 200,
  cmOptions = 201,
  cmSound = 202,
  cmFaster = 203,
  cmSlower = 204,
  cmHitBass = 205,
  cmHitSnare = 206,
  cmEditBar = 207,
  cmShowStartSettings = 208,
  cmNewBarFile = 209,
  cmRecord = 210,
  cmDeleteBar = 211,
  cmLoadBar = 212,
  cmPrintBarFile = 213,
  cmAccent = 215,
  cmPractice = 216,
  cmLoadSong = 230,
  cmEditSong = 231,
  cmPlaySong = 232,
  cmNewSong = 233,
  // A MIDI clock master's transport (playback/midi_clock_playback.h): no menu item, no text.
  cmClockStart = 240,
  cmClockGoOn = 241,
  cmClockStop = 242,
  cmHelpGeneral = 2000,
  cmHelpEditBar = 2001,
  cmHelpRecord = 2002,
  cmHelpSongs = 2003,
  cmHelpStartSettings = 2004,
  cmHelpSound = 2005,
  cmHelpGreetings = 2006,
  cmHelpPractice = 2007,
};
