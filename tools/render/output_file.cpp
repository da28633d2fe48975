#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "render_options.h"

namespace {

std::vector<OutputFile*>& Uncommitted() {
  static std::vector<OutputFile*> outputs;
  return outputs;
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  const std::filesystem::path path(target_);
  if (std::filesystem::is_directory(path)) throw RenderError("cannot write " + target_ + ": it is a directory");
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::string pattern = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw RenderError("cannot write " + target_ + ": " + std::strerror(errno));
  ::close(fd);
  temporary_ = pattern;
  Uncommitted().push_back(this);
}

OutputFile::~OutputFile() {
  if (!committed_) std::remove(temporary_.c_str());
  auto& list = Uncommitted();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void OutputFile::commit() {
  // mkstemp makes the file for its owner only; an output is an ordinary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::filesystem::permissions(temporary_, static_cast<std::filesystem::perms>(0666 & ~mask));
  // On the disk before it takes the target's name, so that a crash leaves the old or the new.
  const int fd = ::open(temporary_.c_str(), O_RDONLY);
  const bool flushed = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw RenderError("cannot write " + target_ + ": " + std::strerror(errno));
  }
  committed_ = true;
  const std::filesystem::path directory = std::filesystem::path(target_).parent_path();
  if (const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void OutputFile::RemoveAllUncommitted() {
  for (OutputFile* output : Uncommitted()) {
    if (!output->committed_) std::remove(output->temporary_.c_str());
  }
}
