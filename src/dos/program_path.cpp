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

std::string& ChosenProgramDir() {
  static std::string directory;
  return directory;
}

std::string OwnDirectory() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace

void SetProgramDir(const std::string& directory) { ChosenProgramDir() = WithSeparator(directory); }

std::string ProgramDir() {
  const std::string absolute = ChosenProgramDir().empty() ? OwnDirectory() : ChosenProgramDir();
  if (absolute.empty()) return {};
  if (absolute.size() <= kMaxProgramDirLength) return absolute;
  std::error_code error;
  const std::filesystem::path relative = std::filesystem::relative(absolute, error);
  if (error || relative.empty()) return absolute;
  const std::string shorter = WithSeparator(relative.string());
  return shorter.size() < absolute.size() ? shorter : absolute;
}

}  // namespace dos
