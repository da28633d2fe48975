/*
 * Turns the script into a list of checked steps, then plays them in order on the machine. Parsing
 * ends before the first step runs, so a bad line is reported without any port having been touched.
 * runScript does no checks of its own: it relies on parseScript for rising or equal times,
 * addresses in range, one byte in each Out step and a closing End.
 */
#include "port_script.h"

#include <cstdio>
#include <sstream>

namespace portplay {
namespace {

std::uint32_t parseHex(const std::string& token, std::uint32_t max, int line, const char* what) {
  // Eight digits fill 32 bits, so value cannot overflow before it is compared with max. Leading
  // zeros count towards the eight, and a "0x" prefix fails at the x.
  if (token.empty() || token.size() > 8) throw ScriptError(line, std::string("bad ") + what + " \"" + token + "\"");
  std::uint32_t value = 0;
  for (char c : token) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else throw ScriptError(line, std::string("bad ") + what + " \"" + token + "\"");
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (value > max) throw ScriptError(line, std::string(what) + " out of range \"" + token + "\"");
  return value;
}

pc::EmuTime parseTime(const std::string& token, int line) {
  std::size_t used = 0;
  double ms = -1;
  try {
    ms = std::stod(token, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stod stops at the first character it cannot use, so "5x" leaves used at 1 of 2 and is refused.
  // The negated comparison also catches NaN, and the upper bound catches infinity.
  if (used != token.size() || !(ms >= 0) || ms > 1e9) throw ScriptError(line, "bad time \"" + token + "\"");
  return pc::fromMs(ms);
}

}  // namespace

std::vector<Step> parseScript(std::istream& in) {
  std::vector<Step> steps;
  std::string text;
  int line = 0;
  pc::EmuTime last = 0;
  bool ended = false;
  while (std::getline(in, text)) {
    ++line;
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Tested before the check for lines after the end, so blank lines and comments may still
    // follow "end".
    if (w.empty() || w[0][0] == '#') continue;
    if (ended) throw ScriptError(line, "line after end");
    if (w.size() < 2) throw ScriptError(line, "missing command");
    Step step{};
    step.timeText = w[0];
    step.time = parseTime(w[0], line);
    // Equal times are allowed; such steps run in script order.
    if (step.time < last) throw ScriptError(line, "time goes back");
    last = step.time;
    const std::string& command = w[1];
    if (command == "out") {
      if (w.size() != 4) throw ScriptError(line, "out needs PORT VALUE");
      step.kind = Step::Kind::Out;
      step.address = parseHex(w[2], 0xFFFF, line, "port");
      step.bytes.push_back(static_cast<std::uint8_t>(parseHex(w[3], 0xFF, line, "value")));
    } else if (command == "in") {
      if (w.size() != 3) throw ScriptError(line, "in needs PORT");
      step.kind = Step::Kind::In;
      step.address = parseHex(w[2], 0xFFFF, line, "port");
    } else if (command == "mem") {
      if (w.size() < 4) throw ScriptError(line, "mem needs ADDRESS BYTE...");
      step.kind = Step::Kind::Mem;
      step.address = parseHex(w[2], pc::Memory::kSize - 1, line, "address");
      // The address itself is in range here, but the block may run over: at the last address one
      // byte fits and two are refused.
      if (step.address + (w.size() - 3) > pc::Memory::kSize) throw ScriptError(line, "bytes beyond 1 MB");
      for (std::size_t i = 3; i < w.size(); ++i) {
        step.bytes.push_back(static_cast<std::uint8_t>(parseHex(w[i], 0xFF, line, "byte")));
      }
    } else if (command == "end") {
      if (w.size() != 2) throw ScriptError(line, "end takes nothing");
      step.kind = Step::Kind::End;
      ended = true;
    } else {
      throw ScriptError(line, "unknown command \"" + command + "\"");
    }
    steps.push_back(std::move(step));
  }
  // Reported one past the last line read, where the missing "end" would stand.
  if (!ended) throw ScriptError(line + 1, "no end");
  return steps;
}

void runScript(const std::vector<Step>& steps, pc::Machine& machine, std::ostream& out) {
  for (const Step& step : steps) {
    // Emulated time is brought up to the step first, so that the access takes place at its own
    // time.
    machine.runUntil(step.time);
    switch (step.kind) {
      case Step::Kind::Out:
        machine.portOut(static_cast<std::uint16_t>(step.address), step.bytes[0]);
        break;
      case Step::Kind::In: {
        const std::uint8_t value = machine.portIn(static_cast<std::uint16_t>(step.address));
        char text[32];
        // Port without leading zeros, value with two digits: a read of 0388 that yields 6 prints
        // "388 06" after the time.
        std::snprintf(text, sizeof text, "%x %02x", step.address, value);
        out << step.timeText << ' ' << text << '\n';
        break;
      }
      case Step::Kind::Mem: {
        // Held for the whole block, so the bytes are written under a single lock.
        auto guard = machine.lock();
        for (std::size_t i = 0; i < step.bytes.size(); ++i) machine.memory().write(step.address + static_cast<std::uint32_t>(i), step.bytes[i]);
        break;
      }
      case Step::Kind::End:
        machine.finishAudio();
        return;
    }
  }
}

}  // namespace portplay
