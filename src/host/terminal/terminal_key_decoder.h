#pragma once
// Turns the bytes a terminal sends into PC key codes and mouse events.
//
// It knows the xterm family's grammar (CSI and SS3 sequences with modifier parameters, as
// xterm, tmux, VTE, rxvt and the Linux console send them), SGR (1006) and X10 mouse reports,
// UTF-8 characters (given as their CP437 codes) and ESC-prefixed Alt. Further sequences, such as
// the terminal's own key capabilities, are added with addSequence and take precedence. A lone
// ESC, or ESC with only the start of a sequence, waits: more bytes complete it, and when none
// come within the escape timeout, resolveTimeout() makes it Esc (or Alt with the character).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/terminal_input_event.h"

namespace host {

class TerminalKeyDecoder {
 public:
  using Events = std::vector<TerminalInputEvent>;

  void addSequence(std::string bytes, std::uint16_t key);

  void feed(std::string_view bytes, Events& out);
  // Bytes are waiting for the rest of a sequence.
  bool pending() const { return !buffer_.empty(); }
  // The escape timeout has passed: what waits is taken as it stands.
  void resolveTimeout(Events& out);

 private:
  enum class Step { Consumed, NeedMore };
  Step decodeOne(std::size_t& used, Events& out);
  Step decodeEscape(std::size_t& used, Events& out);
  Step decodeCsi(std::size_t& used, Events& out);
  Step decodeSs3(std::size_t& used, Events& out);
  Step decodeCharacter(std::size_t at, std::size_t& used, bool alt, Events& out);
  void mouseReport(int code, int column, int row, bool release, Events& out);

  std::string buffer_;
  std::vector<std::pair<std::string, std::uint16_t>> sequences_;
  std::uint8_t buttons_ = 0;
};

}  // namespace host
