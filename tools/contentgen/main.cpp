// klopf-contentgen OUTDIR SOURCE...: makes the shipped help texts, lesson texts and bar files
// from their readable sources (see content_source.h) and writes them into OUTDIR. A fault in a
// source gives "SOURCE:LINE: message" and exit code 1, and nothing is written for that source.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "content_error.h"
#include "content_source.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SOURCE...\n", argv[0]);
    return 2;
  }
  const std::string outDir = std::string(argv[1]) + "/";
  int exitCode = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string source = argv[i];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
      exitCode = 1;
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
      const std::string shipped = contentgen::ConvertSource(source, text.str());
      const std::string target = outDir + contentgen::ShippedName(source);
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out << shipped;
      if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot be written\n", target.c_str());
        exitCode = 1;
      }
    } catch (const contentgen::ContentError& e) {
      std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), e.line(), e.what());
      exitCode = 1;
    }
  }
  return exitCode;
}
