// klopf-tvdemo: the text-mode framework on the emulated PC, shown in the terminal. For trying
// the framework by hand and for the end-to-end tests in tmux (see tdemoapp.h for its keys).

#include <cstdio>
#include <memory>

#include "devices/device_access.h"
#include "dos/bios_video.h"
#include "dos/terminal_console.h"
#include "tdemoapp.h"

int main() {
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  if (!dos::StartTerminalConsole()) {
    std::fprintf(stderr, "klopf-tvdemo needs a terminal\n");
    return 1;
  }
  dos::SetVideoMode(3);
  {
    TDemoApp app;
    app.run();
  }
  dos::StopTerminalConsole();
  devices::UseMachine(nullptr);
  return 0;
}
