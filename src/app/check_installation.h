#pragma once
// The installation check inside the desktop's constructor: every file the program needs is
// looked for in its directory, the help texts and lessons get the full test. Every check runs
// even after a failure, so that all problems are listed as plain text lines.

#include <functional>
#include <string>
#include <string_view>

#include "app/shipped_file.h"

// The program's own executable on this host, looked for by the first check.
constexpr std::string_view kHostExecutable = "klopf";

// True when every file passed; looks in dos::ProgramDir() with the build's sums.
bool CheckInstallation();
// The same checks in `programDir` (with its trailing separator), with sums from `sumOf`.
bool CheckInstallation(const std::string& programDir, const std::function<ShippedFileSum(std::string_view)>& sumOf);
