// klopf-programdir SHIPPED_DIR PROGRAM_DIR: puts the shipped files of SHIPPED_DIR into
// PROGRAM_DIR by the rule of an installed klopf's per-user directory: missing files are copied
// in, the earlier installed copies of the files the installation check tests are renewed, and
// a file of the user's is never overwritten. Exit code 0, or 1 with one line on stderr.

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/shipped_file.h"
#include "dos/shipped_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: klopf-programdir SHIPPED_DIR PROGRAM_DIR\n";
    return 1;
  }
  const std::filesystem::path programDir = argv[2];
  std::error_code error;
  std::filesystem::create_directories(programDir, error);
  if (!error) dos::PutShippedFiles(argv[1], programDir, IsContentChecked, error);
  if (error) {
    std::cerr << "klopf-programdir: cannot put the shipped files into " << programDir.string() << ": "
              << error.message() << "\n";
    return 1;
  }
  return 0;
}
