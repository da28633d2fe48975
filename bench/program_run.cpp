/*
 * Runs the whole program on an emulated PC, in a scratch copy of its data files, with a second
 * thread playing the user. The directory comes first, since the program and the bar edit both work
 * on the current directory; then the machine, then the program itself. The helper thread polls the
 * machine under its lock until the desktop is up, then types keys, the last of which end the
 * program. The WAV file left behind is searched for stroke onsets afterwards.
 */
#include "program_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "dos/program_path.h"
#include "pc/keyboard.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"
#include "tv/event.h"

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
  // Leaves the scratch directory before deleting it, so the process isn't left in a removed
  // directory.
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
      // The guard lives only in this inner block, so the lock is released before the sleep and the
      // machine can go on.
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
  // A key that the keyboard doesn't take raises no interrupt.
  if (!machine.find<pc::Keyboard>()->push(code)) return;
  if (locked) {
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  } else {
    auto guard = machine.lock();
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  }
}

void MakeBassOnlyStartBar() {
  std::filesystem::path file;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path())) {
    std::string name = entry.path().filename().string();
    // The name is matched in any letter case; unsigned char keeps tolower defined for bytes above
    // 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "config.tkt") file = entry.path();
  }
  std::stringstream read;
  read << std::ifstream(file, std::ios::binary).rdbuf();
  std::string text = read.str();
  const std::size_t bar = text.find("014  15 ");
  // Also reached when no config.tkt exists, as the text is then empty.
  if (bar == std::string::npos) {
    std::fprintf(stderr, "bench: bar 014 not found in %s\n", file.c_str());
    std::exit(1);
  }
  std::size_t line = bar;
  for (int row = 0; row < 3; ++row) {
    const std::size_t end = text.find('\r', line);
    // Each row keeps its first 8 characters, which in the first row are the bar's heading.
    // Overwriting in place keeps the length: with a row at 100 and its carriage return at 140, 108
    // to 139 change and the next row starts at 142, past the line feed.
    for (std::size_t i = line + 8; i < end; ++i) text[i] = row < 2 ? '9' : ' ';
    line = end + 2;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

int PlayBassOnlyBar(const std::string& wavPath, int fasterKeys, int busy, double seconds,
                    const std::function<void(pc::Machine&)>& switchedOn) {
  ProgramDirectory directory("FM");
  MakeBassOnlyStartBar();
  pc::Machine& machine = SwitchOnMachine(pc::ClockMode::Real, "wav:" + wavPath);
  if (switchedOn) switchedOn(machine);
  std::vector<pid_t> loops;
  std::thread user([&] {
    WaitForDesktop(machine);
    for (int i = 0; i < fasterKeys; ++i) {
      TypeKey(machine, kbGrayPlus);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loops = StartBusyLoops(busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TypeKey(machine, kbF2);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    TypeKey(machine, kbAltX);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    TypeKey(machine, kbEnter);
  });
  // Blocks this thread until the typed Alt-X and Return end the program. The join must come before
  // loops is read, because the helper thread fills it.
  const int exitCode = RunKlopf();
  user.join();
  StopBusyLoops(loops);
  devices::UseMachine(nullptr);
  return exitCode;
}

std::vector<double> StrokeOnsetsMs(const std::string& wavPath, double spacingMs, double searchMs) {
  const testing_support::Wav wav = testing_support::readWav(wavPath);
  float peak = 0;
  // The threshold is 5 % of the file's own peak, so it follows the loudness. Spacings go in as
  // samples: at 48000 Hz, 84 ms is 4032.
  for (float s : wav.samples) peak = std::max(peak, std::fabs(s));
  if (peak == 0) return {};
  const double perMs = wav.sampleRate / 1000.0;
  std::vector<double> onsets = testing_support::strokeOnsets(wav.samples, peak * 0.05f, spacingMs * perMs, 480,
                                                             static_cast<long>(searchMs * perMs));
  for (double& onset : onsets) onset /= perMs;
  return onsets;
}

std::vector<pid_t> StartBusyLoops(int count) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      volatile std::uint64_t spin = 0;
      for (;;) spin = spin + 1;
    }
    // A failed fork is left out, so the list may be shorter than count and never holds -1, which
    // kill would take as every process it may signal.
    if (pid > 0) children.push_back(pid);
  }
  return children;
}

void StopBusyLoops(const std::vector<pid_t>& children) {
  // The loops never end by themselves. All are signalled before the first wait, so none keeps
  // running while another is reaped.
  for (pid_t pid : children) kill(pid, SIGKILL);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
}

}  // namespace bench
