#pragma once
// An installed klopf (PREFIX/bin/klopf, its shipped files in PREFIX/share/klopf) keeps the
// rule that the program runs from its own directory by working in a per-user program
// directory, $XDG_DATA_HOME/klopf (default ~/.local/share/klopf). At every start the shipped
// files are put there (dos/shipped_files.h: missing ones copied, the installed copies of the
// files the installation check tests renewed after an update, a file of the user's never
// overwritten). A link "klopf" there names the installed program, and the program then works
// in that directory. A program that is not installed (a build, or the directory run.sh
// assembles) is left as it is.

#include <functional>
#include <string>
#include <string_view>

namespace dos {

// Brings the per-user directory up to date (above) when the running program is installed
// (klopf or klopf-render in PREFIX/bin) and gives its path in `directory` ("" when the program
// is not installed); false, with one line in `error` (without the program's name), when that
// directory cannot be made. `contentChecked` tells the shipped files whose content the
// installation check tests.
bool PrepareUserProgramDir(const std::function<bool(std::string_view name)>& contentChecked, std::string& directory,
                           std::string& error);
// PrepareUserProgramDir, then that directory made the current and the program's directory.
bool UseUserProgramDir(const std::function<bool(std::string_view name)>& contentChecked, std::string& error);

// The per-user program directory for these environment values ("" when neither is usable).
std::string UserProgramDirFor(const char* xdgDataHome, const char* home);

}  // namespace dos
