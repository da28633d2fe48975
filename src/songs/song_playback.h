#pragma once
// Playing the song: row after row its bar is read from the current bar file and played at the
// row's tempo as many times as the row says, one rolled pattern per row, until the song ends
// or Esc is pressed. The song runs in a loop of its own that reads the keyboard directly
// between steps; the status views are redrawn from here. A song is one practice run: the gap
// bars and the tempo trainer count its bars across the rows, and the trainer's offset is added
// to each row's tempo.

class TBarPlayer;

// cmPlaySong, once playback has stopped. An empty song is chosen from a song file first.
void PlaySong(TBarPlayer& player);
