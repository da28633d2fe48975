#pragma once
// The running program's own path as DOS reports it, and the directory its files live in.

#include <cstddef>
#include <string>

namespace dos {

// The longest directory a DOS path holds; with a file name it stays within the 79 characters
// that the program cuts its file names to.
constexpr std::size_t kMaxProgramDirLength = 67;

// The directory of the running program with its trailing separator, or "" when the host
// reports no path (then the program's files are looked for in the current directory). A
// directory longer than kMaxProgramDirLength is given relative to the current directory when
// that is short enough, so that names built on it are not cut.
std::string ProgramDir();

// The running program's path as the loader reports it: the host's own executable unless a
// program run inside another process (a test of the whole program) or an installed program
// working in its per-user directory is given one; "" goes back.
void SetProgramPath(std::string path);

}  // namespace dos
