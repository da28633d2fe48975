// klopf-portplay SCRIPT OUT.wav: plays a port script on the emulated PC in virtual time and
// streams what its devices sound like into a WAV file. Exit codes: 0 done; 2 a bad command
// line, script or WAV file (one line on stderr; what was written of the WAV stays playable);
// 1 the emulated PC could not be set up (a trace file that cannot be created).

#include <cstdio>
#include <fstream>
#include <iostream>

#include "port_script.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: klopf-portplay SCRIPT OUT.wav\n");
    return 2;
  }
  std::ifstream script(argv[1]);
  if (!script) {
    std::fprintf(stderr, "klopf-portplay: cannot open %s\n", argv[1]);
    return 2;
  }
  std::vector<portplay::Step> steps;
  try {
    steps = portplay::parseScript(script);
  } catch (const portplay::ScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.clock = pc::ClockMode::Virtual;
  config.audio = std::string("wav:") + argv[2];
  bool audioFailed = false;
  config.reportAudioFailure = [&audioFailed](const std::string& what) {
    if (!audioFailed) std::fprintf(stderr, "klopf-portplay: %s\n", what.c_str());
    audioFailed = true;
  };
  try {
    pc::Machine machine(config);
    if (!audioFailed) portplay::runScript(steps, machine, std::cout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "klopf-portplay: %s\n", e.what());
    return 1;
  }
  return audioFailed ? 2 : 0;
}
