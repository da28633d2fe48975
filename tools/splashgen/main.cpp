// klopf-splashgen FILE: draws the program's start picture and writes it as FILE (drum322.gif),
// byte for byte as it is in data/.

#include <cstdio>
#include <fstream>

#include "drum_picture.h"
#include "gif_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::string bytes = splashgen::WriteGif(splashgen::DrumPicture());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
