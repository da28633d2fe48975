#pragma once
// An installed klopf (PREFIX/bin/klopf, its shipped files in PREFIX/share/klopf) keeps the
// rule that the program runs from its own directory by working in a per-user program
// directory, $XDG_DATA_HOME/klopf (default ~/.local/share/klopf). At every start the shipped
// files that are missing there are copied in, and the program's own files (help texts,
// lessons, samples, picture) that differ from the shipped ones are renewed, so the installation
// check holds after an update; the user's files are never overwritten: bar files other than
// lessons (config.tkt, ZUFALL.TKT), songs and settings are theirs. A link "klopf" there names
// the installed program, and the program then works in that directory. A program that is not installed (a build, or the
// directory run.sh assembles) is left as it is.

#include <string>

namespace dos {

// Brings the per-user directory up to date (above) when the running program is installed
// (klopf or klopf-render in PREFIX/bin) and gives its path in `directory` ("" when the program
// is not installed); false, with one line in `error` (without the program's name), when that
// directory cannot be made.
bool PrepareUserProgramDir(std::string& directory, std::string& error);
// PrepareUserProgramDir, then that directory made the current and the program's directory.
bool UseUserProgramDir(std::string& error);

// The per-user program directory for these environment values ("" when neither is usable).
std::string UserProgramDirFor(const char* xdgDataHome, const char* home);

}  // namespace dos
