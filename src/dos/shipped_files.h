#pragma once
// The shipped files in a program directory the program runs from: the per-user directory of an
// installed klopf, or run/program, which run.sh assembles. A shipped file that is missing there
// is copied in. A present one is the user's and stays, with one exception: a file whose content
// the installation check tests (help texts, lessons, the picture) and that is still exactly the
// copy put there before is renewed when the shipped one has changed (an update), so that the
// check holds. Which copy was put there the record ".klopf-installed" in the directory tells:
// the content hash of each such file as it was installed. A file that differs from its record,
// or that has none (edited or replaced by the user, or left by a version before the record), is
// the user's; removing it brings the shipped one back at the next start.

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace dos {

// The name of the record beside the files (a dot file: the file dialogs do not list it).
inline constexpr std::string_view kInstalledRecordName = ".klopf-installed";

// Puts every regular file of `shipped` into `programDir` as said above; `contentChecked` tells
// the files whose content the installation check tests, by name. Stops at the first failure.
void PutShippedFiles(const std::filesystem::path& shipped, const std::filesystem::path& programDir,
                     const std::function<bool(std::string_view name)>& contentChecked, std::error_code& error);

}  // namespace dos
