#pragma once
// The song editor "Song editieren": 24 rows of bar number, repetitions (1..8) and tempo
// (20..220) as texts, on SongEditFields. The number fields check themselves when the user
// confirms; a used row (bar text not beginning with a blank) without repetitions or tempo
// brings "Eingabefehler. Daten bitte verbessern." and the dialog again with the input kept.

#include <cstddef>

#include "songs/song_table.h"

// True when the user confirmed rows that are valid (SongEditFields hold them); false when the
// user cancelled (SongEditFields hold the texts of the last confirmed showing).
bool RunSongEditor();
// No used row lacks its repetitions or its tempo.
bool SongRowsValid(const std::array<SongEditRow, kSongRows>& rows);
