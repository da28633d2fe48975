/*
 * Gives an installed program a per-user directory to work in. PrepareUserProgramDir finds the
 * shipped files from the executable's real path, picks the directory from the environment, fills
 * it and renews the link; UseUserProgramDir then moves the process there. A true result with an
 * empty directory means that the program is not installed and nothing was changed.
 */
#include "dos/user_program_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dos/program_path.h"
#include "dos/shipped_files.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "klopf";

// The shipped files beside an installed program: BINDIR/../share/klopf.
fs::path ShippedFilesOf(const fs::path& program) {
  // For /usr/bin/klopf this gives /usr/share/klopf.
  return program.parent_path().parent_path() / "share" / kProgramName;
}

// The link "klopf" names the installed program, so that the installation check finds the
// program in its directory; a link left by an installation elsewhere is renewed.
void LinkProgram(const fs::path& program, const fs::path& link, std::error_code& error) {
  std::error_code status;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as one
  // and gets replaced.
  if (fs::is_symlink(fs::symlink_status(link, status))) {
    if (fs::read_symlink(link, status) == program) return;
    fs::remove(link, error);
    if (error) return;
  } else if (fs::symlink_status(link, status).type() != fs::file_type::not_found) {
    // A real file or directory of that name is left alone, and this is not reported as an error.
    return;
  }
  fs::create_symlink(program, link, error);
}

}  // namespace

std::string UserProgramDirFor(const char* xdgDataHome, const char* home) {
  // "/data" gives "/data/klopf". A relative value is skipped like an unset one, and the home
  // directory is tried next.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / kProgramName).string();
  if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "share" / kProgramName).string();
  return {};
}

bool PrepareUserProgramDir(const std::function<bool(std::string_view name)>& contentChecked, std::string& directory,
                           std::string& error) {
  directory.clear();
  std::error_code failure;
  const fs::path program = fs::canonical("/proc/self/exe", failure);
  if (failure) return true;
  const fs::path shipped = ShippedFilesOf(program);
  if (!fs::is_directory(shipped, failure)) return true;

  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    // Without an absolute HOME the user database is asked; a null result passes on to
    // UserProgramDirFor, which accepts it.
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  const fs::path own = UserProgramDirFor(std::getenv("XDG_DATA_HOME"), home);
  if (own.empty()) {
    error = "no home directory for the program's files (set HOME or XDG_DATA_HOME)";
    return false;
  }
  fs::create_directories(own, failure);
  // Each step runs only if the ones before it succeeded, so failure still holds the first error
  // when the message is built.
  if (!failure) PutShippedFiles(shipped, own, contentChecked, failure);
  // The link names the installed klopf, whichever of the installed programs prepares it.
  if (!failure) LinkProgram(program.parent_path() / kProgramName, own / kProgramName, failure);
  if (failure) {
    error = "cannot prepare the program directory " + own.string() + ": " + failure.message();
    return false;
  }
  directory = own.string();
  return true;
}

bool UseUserProgramDir(const std::function<bool(std::string_view name)>& contentChecked, std::string& error) {
  std::string own;
  if (!PrepareUserProgramDir(contentChecked, own, error)) return false;
  if (own.empty()) return true;
  if (::chdir(own.c_str()) != 0) {
    error = "cannot prepare the program directory " + own + ": " + std::strerror(errno);
    return false;
  }
  // Set only after chdir has succeeded. The path names the link in the per-user directory, so
  // ProgramDir() yields that directory and not the one holding the executable.
  SetProgramPath((fs::path(own) / kProgramName).string());
  return true;
}

}  // namespace dos
