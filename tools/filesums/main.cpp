// klopf-filesums HEADER DIR NAME...: writes HEADER, the C++ table of the size and installation
// checksum of each named file in DIR, for the program's installation check. A file that cannot
// be read fails the build.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/file_checksum.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HEADER DIR NAME...\n", argv[0]);
    return 2;
  }
  std::ostringstream table;
  table << "#pragma once\n"
           "// Made by klopf-filesums from the files the program ships with; the build makes it anew.\n\n"
           "inline constexpr ShippedFileSum kShippedFileSums[] = {\n";
  for (int i = 3; i < argc; ++i) {
    const std::string path = std::string(argv[2]) + "/" + argv[i];
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "klopf-filesums: cannot read %s\n", path.c_str());
      return 1;
    }
    const std::string bytes = contents.str();
    table << "    {\"" << argv[i] << "\", " << bytes.size() << ", " << FileChecksum(bytes) << "},\n";
  }
  table << "};\n";
  const std::string text = table.str();
  std::ifstream old(argv[1], std::ios::binary);
  std::ostringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == text) return 0;  // unchanged: nothing to rebuild
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  return out ? 0 : 1;
}
