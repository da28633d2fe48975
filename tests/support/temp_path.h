#pragma once
// A file name in the temporary directory that no other test process uses at the same time.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

inline std::string uniqueTempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

}  // namespace testing_support
