#pragma once
// The start settings of KLOPF.INI ("klopf.ini" in the current directory): the sound card's
// resources, the speaker sample pause, the MIDI program and drum notes; read once at start-up,
// written only at a first start. The file's sound mode is the program-wide SoundMode and its
// bar file the program-wide BarFileName: reading sets them, writing writes them.
//
// Sections begin at a line containing "[name]"; a key's line is the first line of its section
// that contains the key's text, and its value is everything after the first "=".

#include <string_view>

#include "common/start_settings_record.h"

constexpr std::string_view kSettingsFileName = "klopf.ini";

// Fills the start settings from the file; a file that cannot be read changes nothing. A bad
// value is told on the text screen, waits for Return and takes its default: an integer that
// does not convert, a MIDI program or note outside 0..127, a port that is no card's base port
// (0x220), a sound word that names no mode (FM).
void ReadStartSettings(std::string_view fileName);
// Writes every start setting as a new file (an existing one becomes the ".OLD" backup). A file
// that cannot be written in full is not left at all, and the text screen tells so.
void WriteStartSettings(std::string_view fileName);
