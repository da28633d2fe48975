// klopf-keyecho: shows on the emulated PC screen, in the terminal, the key code of every key read
// from the BIOS keyboard buffer and every mouse event, one line each ("key 3C00", "mouse down
// 10,5 buttons 1"). For trying the terminal input and for the end-to-end tests.
//   F8     mode 0x13 with colour bars (half blocks in the terminal); a key returns to text
//   F9     fades the text screen to black through the colour table, then mode 3 again
//   Alt-X  ends with exit code 3;  Alt-A aborts (the terminal must come back either way)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/dos_console.h"
#include "dos/terminal_console.h"
#include "text/cp437.h"

namespace {

constexpr std::uint16_t kAltX = 0x2D00;
constexpr std::uint16_t kAltA = 0x1E00;
constexpr std::uint16_t kF8 = 0x4200;
constexpr std::uint16_t kF9 = 0x4300;

void writeAt(int column, int row, std::string_view text, std::uint8_t attribute) {
  std::uint8_t* cells = dos::TextVideoMemory() + 2 * (row * dos::kTextColumns + column);
  for (char c : text) {
    *cells++ = static_cast<std::uint8_t>(c);
    *cells++ = attribute;
  }
}

void showHeader() {
  dos::SetVideoMode(3);
  writeAt(0, 0, std::string(dos::kTextColumns, ' '), 0x1F);
  writeAt(1, 0, "klopf-keyecho \x0E \x10 \x18\x19 Tasten: äöüß ÄÖÜ ─┼─ ▒"_cp437, 0x1F);
  writeAt(0, 1, "F8 Grafik  F9 Ausblenden  Alt-X Ende (3)  Alt-A Abbruch"_cp437, 0x1E);
  writeAt(0, 2, std::string("blink: ") + "x", 0xCF);
  dos::SetCursorPosition(0, 3);
}

void showColourBars() {
  dos::SetVideoMode(0x13);
  std::uint8_t* pixels = dos::GraphicsVideoMemory();
  for (int y = 0; y < dos::kGraphicsHeight; ++y) {
    for (int x = 0; x < dos::kGraphicsWidth; ++x) {
      pixels[y * dos::kGraphicsWidth + x] = static_cast<std::uint8_t>(y < 100 ? 1 + x / 20 : 32 + x * 24 / 320);
    }
  }
  dos::ReadKey();
  showHeader();
}

// The program's own fade: read the colour table, then 63 times one step darker per retrace.
void fadeToBlack() {
  std::uint8_t palette[768];
  PortOut(0x3C7, 0);
  for (auto& v : palette) v = PortIn(0x3C9);
  for (int step = 0; step < 63; ++step) {
    for (auto& v : palette) v = v > 0 ? v - 1 : 0;
    while (PortIn(0x3DA) & 0x08) {
    }
    while (!(PortIn(0x3DA) & 0x08)) {
    }
    PortOut(0x3C8, 0);
    for (auto v : palette) PortOut(0x3C9, v);
  }
  showHeader();
}

void showKey(std::uint16_t code) {
  char line[32];
  const unsigned char c = code & 0xFF;
  std::snprintf(line, sizeof line, "key %04X", code);
  std::string text = line;
  if (c >= 0x20) text += std::string(" ") + static_cast<char>(c);
  dos::WriteLine(text);
}

void showMouse(const dos::MouseEvent& event) {
  static const char* const kKinds[] = {"down", "up", "move", "wheel-up", "wheel-down"};
  char line[64];
  std::snprintf(line, sizeof line, "mouse %s %d,%d buttons %d%s", kKinds[static_cast<int>(event.kind)],
                event.column, event.row, event.buttons, event.doubleClick ? " double" : "");
  dos::WriteLine(line);
}

}  // namespace

int main() {
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  if (!dos::StartTerminalConsole()) {
    std::fprintf(stderr, "klopf-keyecho needs a terminal\n");
    return 1;
  }
  showHeader();
  for (;;) {
    if (dos::KeyWaiting()) {
      const std::uint16_t code = dos::ReadKey();
      showKey(code);
      if (code == kAltX) std::exit(3);
      if (code == kAltA) std::abort();
      if (code == kF8) showColourBars();
      if (code == kF9) fadeToBlack();
    } else if (auto event = dos::ReadMouseEvent()) {
      showMouse(*event);
    } else {
      WaitForInterrupt();
    }
  }
}
