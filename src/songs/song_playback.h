#pragma once
// Playing the song: row after row its bar is read from the current bar file and played at the
// row's tempo as many times as the row says, one rolled pattern per row, until the song ends
// or Esc is pressed. The song runs in a loop of its own that reads the keyboard directly
// between steps; the status views are redrawn from here.

class TBarPlayer;

// cmPlaySong, once playback has stopped. An empty song is chosen from a song file first.
void PlaySong(TBarPlayer& player);
