#include "program_run.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "devices/device_access.h"
#include "dos/program_path.h"
#include "pc/keyboard.h"

namespace bench {

ProgramDirectory::ProgramDirectory(const char* sound) : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "klopf-bench-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
  for (const auto& entry : std::filesystem::directory_iterator(KLOPF_DATA_DIR)) {
    std::filesystem::copy_file(entry.path(), path_ / entry.path().filename());
  }
  std::stringstream settings;
  settings << std::ifstream(path_ / "klopf.sic", std::ios::binary).rdbuf();
  std::string text = settings.str();
  text.replace(text.find("Sound=FM"), 8, std::string("Sound=") + sound);
  text.replace(text.find("IRQ=0X0007"), 10, "IRQ=0X0005");  // the card's line in the default BLASTER
  std::ofstream(path_ / "klopf.ini", std::ios::binary) << text;
  std::ofstream(path_ / "klopf", std::ios::binary);  // the program's own file, looked for at start
  std::filesystem::current_path(path_);
  dos::SetProgramPath((path_ / "klopf").string());  // as if started from there
}

ProgramDirectory::~ProgramDirectory() {
  dos::SetProgramPath({});
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(path_);
}

pc::Machine& SwitchOnMachine(pc::ClockMode clock, const std::string& audio) {
  pc::MachineConfig config;
  config.clock = clock;
  config.audio = audio;
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  return devices::TheMachine();
}

void WaitForDesktop(pc::Machine& machine) {
  constexpr std::uint32_t kMillisecondReload = 1193;
  for (;;) {
    {
      auto guard = machine.lock();
      if (machine.pit().channel0Reload() == kMillisecondReload) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void QuitTheProgram(pc::Machine& machine) {
  constexpr std::uint16_t kAltX = 0x2D00;
  constexpr std::uint16_t kEnter = 0x1C0D;
  TypeKey(machine, kAltX);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  TypeKey(machine, kEnter);
}

void TypeKey(pc::Machine& machine, std::uint16_t code, bool locked) {
  if (!machine.find<pc::Keyboard>()->push(code)) return;
  if (locked) {
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  } else {
    auto guard = machine.lock();
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  }
}

}  // namespace bench
