#pragma once
// The song file (.sng): one record of 9 bytes per row, in row order: the bar number filled
// with blanks to 3 characters, the repetitions as one digit, the tempo filled with blanks to 3
// characters, CR LF. So it is also a text file of lines of 7 characters. The reader stops at
// the end of the file, at a record whose first byte is a blank, or after 24 records; an
// incomplete last record (a last line without its line end, say) is not read.

#include <string_view>

// Reads the file into SongTable; the row after the last one read gets an empty bar. False,
// with SongTable unchanged, when the file cannot be opened; a file marked read-only can.
bool ReadSongFile(std::string_view name);
// As ReadSongFile; a file that cannot be opened gives the error box "Songdatei kann nicht
// geöffnet werden!", and the program goes on with the song it had.
bool LoadSongFile(std::string_view name);
// Writes the rows of SongEditFields up to the first whose bar text is empty or exactly three
// blanks,
// through a temporary copy in the file's directory that replaces the file only once it is
// complete on the disk. False when that failed; the file is then as it was.
bool WriteSongFile(std::string_view name);
// As WriteSongFile; a failed write gives the error box "Fehler beim Schreiben in Songdatei".
bool SaveSongFile(std::string_view name);
// SongTable := the song of SongEditFields as the file written from them would load: the song
// a save that failed keeps in memory.
void TakeSongFromEditFields();
