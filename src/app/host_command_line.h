#pragma once
// What the klopf command line may hold on Linux: the program itself takes no arguments, but
// --help prints the host settings that take the place of a DOS setup and --version the
// version, both ending with exit code 0; anything else is one line and exit code 2.

#include <iosfwd>

// The exit code when the arguments end the program before it starts, or -1 to run it.
int HandleHostCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
