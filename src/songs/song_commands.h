#pragma once
// The song commands: load a song file, start a new song, edit a song and store it. Songs are
// chosen and named in the framework's file dialog ("*.sng", history list 100).

#include <string>
#include <string_view>

// "Song laden :": the chosen file is loaded into SongTable and its name given back; empty
// when the user cancelled or the file could not be read after all (the song is then
// unchanged). The dialog takes only the name of a file that can be read.
std::string ChooseAndLoadSong();
// The song editor on SongEditFields, then "Song speichern unter :" on the proposed name, the
// song file written and read back into SongTable. Nothing is written when the user cancels;
// a write (or its read-back) that fails is reported once, leaves the file as it was and the
// edited song in SongTable, and the program goes on.
void EditAndSaveSong(std::string_view proposedName);
// cmNewSong: an empty song, edited from cleared rows and offered as "noname.sng".
void NewSong();
// cmEditSong: a song chosen and loaded, then edited and offered under its own name.
void EditSong();
// cmLoadSong: a song chosen and loaded, and a box that says which.
void LoadSong();
