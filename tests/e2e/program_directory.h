#pragma once
// A program directory for an end-to-end test of klopf (KLOPF_BINARY, KLOPF_DATA_DIR): the
// program and the shipped files; the settings of a machine without a card are in place, so the
// start runs no card detection. Its bar "014" has a sure bass drum on every beat and nothing
// else, so every roll shows the same row.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace e2e {

class ProgramDirectory {
 public:
  ProgramDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klopf-e2e-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    for (const auto& entry : std::filesystem::directory_iterator(KLOPF_DATA_DIR)) {
      std::filesystem::copy_file(entry.path(), path_ / entry.path().filename());
    }
    std::filesystem::copy_file(KLOPF_BINARY, path_ / "klopf");
    std::filesystem::copy_file(path_ / "klopf.sic", path_ / "klopf.ini");
    std::ofstream(path_ / "config.tkt", std::ios::binary | std::ios::trunc)
        << "014  15 00000000000000000000000000000000\r\n"
        << "        99000000990000009900000099000000\r\n"
        << "        X X X X X X X X X X X X X X X X \r\n";
  }
  // A program still ending may remove its empty log meanwhile: a second pass takes the rest.
  ~ProgramDirectory() {
    std::error_code error;
    if (std::filesystem::remove_all(path_, error) == static_cast<std::uintmax_t>(-1)) std::filesystem::remove_all(path_, error);
  }
  ProgramDirectory(const ProgramDirectory&) = delete;
  ProgramDirectory& operator=(const ProgramDirectory&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
