// The port-script parser, and the scripts it accepts played on a fresh virtual-time PC when
// they end within 100 ms of emulated time (longer ones are only parsed, so no input runs for
// long).

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "port_script.h"

namespace {

constexpr pc::EmuTime kLongestPlayed = pc::kNanosPerSecond / 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<portplay::Step> steps;
  try {
    steps = portplay::parseScript(in);
  } catch (const portplay::ScriptError&) {
    return 0;
  }
  if (steps.empty() || steps.back().time > kLongestPlayed) return 0;
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  pc::Machine machine(config);
  std::ostringstream out;
  portplay::runScript(steps, machine, out);
  return 0;
}
