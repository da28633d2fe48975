#pragma once
// The running program's own path as DOS reports it, and the directory its files live in.

#include <string>

namespace dos {

// The directory of the running program with its trailing separator, or "" when the host
// reports no path (then the program's files are looked for in the current directory).
std::string ProgramDir();

}  // namespace dos
