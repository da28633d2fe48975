// klopf-drumgen OUTDIR: writes the program's drum samples Bass.voc, Snare.voc, HiHat.voc and the
// empty voice LEER.VOC (50 samples of silence at the bass drum's rate) into OUTDIR.

#include <cstdio>
#include <exception>
#include <string>

#include "drum_synth.h"
#include "voc_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  try {
    using namespace drumgen;
    WriteVocFile(dir + "Bass.voc", kTimeConstant, BassDrum());
    WriteVocFile(dir + "Snare.voc", kTimeConstant, SnareDrum());
    WriteVocFile(dir + "HiHat.voc", kTimeConstant, HiHat());
    WriteVocFile(dir + "LEER.VOC", kTimeConstant, Silence(50));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
