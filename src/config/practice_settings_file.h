#pragma once
// The practice settings of the dialog "Üben", kept across starts in "ueben.ini" beside
// klopf.ini (which they never touch), in the same format of sections and keys:
//   [Schlaege] Messen=J  Hoerbar=N      hits timed; F9 and F10 sound while playing
//   [Klick]    An=N  Alle=4             the click while playing, every n steps (1..16)
//   [Swing]    Prozent=50               50 (straight) .. 75
//   [Trainer]  An=N  Von=80  Bis=120  Um=2  Alle=4
//                                       tempos 20..220, a step of 1..50 every 1..99 bars
//   [Stille]   An=N  Spielen=4  Still=4 bars played, then bars silent (1..99 each)
// each key on a line of its own. A missing file or key leaves the setting at its default.

#include <string>
#include <string_view>

inline constexpr std::string_view kPracticeSettingsFileName = "ueben.ini";

// Sets PracticeSettings as the file has them, each one it does not name (or no file) at its
// default. A value that cannot be read (neither J
// nor N, no number, outside its range) gives the setting's default, named in one line on the
// standard error output; reading never stops the program.
void ReadPracticeSettings(std::string_view fileName);
// The file's text for the settings as they stand.
std::string PracticeSettingsText();
// Writes the settings as a new version of the file; false when that failed (the file is as it
// was), which an error box "Fehler beim Schreiben in " and the name tells.
bool WritePracticeSettings(std::string_view fileName);
