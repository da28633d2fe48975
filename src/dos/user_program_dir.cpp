#include "dos/user_program_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <system_error>

#include "dos/program_path.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "klopf";

// The shipped files beside an installed program: BINDIR/../share/klopf.
fs::path ShippedFilesOf(const fs::path& program) {
  return program.parent_path().parent_path() / "share" / kProgramName;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// A bar file other than a lesson (config.tkt, ZUFALL.TKT) is where the user stores bars: it
// stays as the user has it. Every other shipped file is the program's own (help texts, lessons,
// samples, the picture, klopf.sic): the installation check wants it as shipped, so a copy left
// by an earlier version is renewed.
bool IsUsersFile(const fs::path& name) {
  std::string upper = name.filename().string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".TKT") == 0 && upper.find("LESSON") == std::string::npos;
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// Puts a shipped file into the per-user directory: a missing one always, one of the program's
// own when it differs, a file of the user's never. The copy takes its name only when it is
// complete, so an interrupted start never leaves a half file that later starts would keep.
void InstallShippedFile(const fs::path& shipped, const fs::path& own, std::error_code& error) {
  const bool present = Exists(own);
  if (present && (IsUsersFile(own) || SameContent(shipped, own))) return;
  const fs::path partial = own.parent_path() / ("." + own.filename().string() + ".part");
  fs::remove(partial, error);
  fs::copy_file(shipped, partial, error);
  if (error) return;
  fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
  if (!error && present) {
    fs::rename(partial, own, error);
  } else if (!error && ::link(partial.c_str(), own.c_str()) != 0 && errno != EEXIST) {
    // link + unlink: a new name is taken only if it is still free, never over a user's file.
    error = std::error_code(errno, std::generic_category());
  }
  std::error_code ignored;
  fs::remove(partial, ignored);
}

// The link "klopf" names the installed program, so that the installation check finds the
// program in its directory; a link left by an installation elsewhere is renewed.
void LinkProgram(const fs::path& program, const fs::path& link, std::error_code& error) {
  std::error_code status;
  if (fs::is_symlink(fs::symlink_status(link, status))) {
    if (fs::read_symlink(link, status) == program) return;
    fs::remove(link, error);
    if (error) return;
  } else if (Exists(link)) {
    return;
  }
  fs::create_symlink(program, link, error);
}

}  // namespace

std::string UserProgramDirFor(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / kProgramName).string();
  if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "share" / kProgramName).string();
  return {};
}

bool PrepareUserProgramDir(std::string& directory, std::string& error) {
  directory.clear();
  std::error_code failure;
  const fs::path program = fs::canonical("/proc/self/exe", failure);
  if (failure) return true;
  const fs::path shipped = ShippedFilesOf(program);
  if (!fs::is_directory(shipped, failure)) return true;

  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  const fs::path own = UserProgramDirFor(std::getenv("XDG_DATA_HOME"), home);
  if (own.empty()) {
    error = "no home directory for the program's files (set HOME or XDG_DATA_HOME)";
    return false;
  }
  fs::create_directories(own, failure);
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped, failure)) {
    if (failure) break;
    if (entry.is_regular_file()) InstallShippedFile(entry.path(), own / entry.path().filename(), failure);
    if (failure) break;
  }
  // The link names the installed klopf, whichever of the installed programs prepares it.
  if (!failure) LinkProgram(program.parent_path() / kProgramName, own / kProgramName, failure);
  if (failure) {
    error = "cannot prepare the program directory " + own.string() + ": " + failure.message();
    return false;
  }
  directory = own.string();
  return true;
}

bool UseUserProgramDir(std::string& error) {
  std::string own;
  if (!PrepareUserProgramDir(own, error)) return false;
  if (own.empty()) return true;
  if (::chdir(own.c_str()) != 0) {
    error = "cannot prepare the program directory " + own + ": " + std::strerror(errno);
    return false;
  }
  SetProgramPath((fs::path(own) / kProgramName).string());
  return true;
}

}  // namespace dos
