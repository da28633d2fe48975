/*
 * Works out the directory the program's files live in, from a path set by SetProgramPath or, while
 * that is empty, from the running executable's own path.
 */
#include "dos/program_path.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace dos {
namespace {

std::string WithSeparator(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

std::string& GivenProgramPath() {
  static std::string path;
  return path;
}

std::string OwnExecutablePath() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

void SetProgramPath(std::string path) { GivenProgramPath() = std::move(path); }

std::string ProgramDir() {
  const std::string path = GivenProgramPath().empty() ? OwnExecutablePath() : GivenProgramPath();
  if (path.empty()) return {};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string absolute = path.substr(0, slash + 1);
  // 67 characters or fewer are returned unchanged. A 70-character directory that is also the
  // current one becomes "." and then "./".
  if (absolute.size() <= kMaxProgramDirLength) return absolute;
  std::error_code error;
  const std::filesystem::path relative = std::filesystem::relative(absolute, error);
  if (error || relative.empty()) return absolute;
  const std::string shorter = WithSeparator(relative.string());
  // A relative form full of "../" can be longer than the absolute one, so it is used only when it
  // saves characters.
  return shorter.size() < absolute.size() ? shorter : absolute;
}

}  // namespace dos
