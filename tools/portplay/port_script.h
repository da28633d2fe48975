#pragma once
// Port scripts: timed port accesses and memory writes that drive the emulated PC in virtual
// time, for hearing and testing its devices without the program.
//
//   T out PORT VALUE     PortOut at T milliseconds (decimal, fraction allowed), hex port/value
//   T in PORT            PortIn at T; prints "T PORT VALUE" (hex)
//   T mem ADDRESS BYTE.. bytes (hex) into emulated memory at a physical address
//   T end                renders up to T and stops
// Blank lines and lines starting with '#' are ignored; times must not fall.

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace portplay {

struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

struct Step {
  enum class Kind { Out, In, Mem, End } kind;
  std::string timeText;  // as written, for the output of "in"
  pc::EmuTime time;
  std::uint32_t address;  // port or memory address
  std::vector<std::uint8_t> bytes;
};

// Throws ScriptError for the first bad line.
std::vector<Step> parseScript(std::istream& in);

// Runs the steps on a virtual-time machine; "in" results go to `out`.
void runScript(const std::vector<Step>& steps, pc::Machine& machine, std::ostream& out);

}  // namespace portplay
