#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/user_messages.h"
#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"

namespace fuzz {
namespace {

std::filesystem::path ScratchBase() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

struct Scratch {
  std::filesystem::path path;
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

}  // namespace

void Prepare() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  static Scratch scratch;
  std::string pattern = (ScratchBase() / "klopf-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch.path = pattern;
  std::filesystem::current_path(scratch.path);

  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  dos::SetVideoMode(3);
  SetMessageReporter([](MessageKind, std::string_view) {});
  SetYesNoQuestion([](std::string_view) { return true; });
  SetNoticeKeeper([](std::string_view) {});
}

void WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void DrainKeyboard() {
  while (dos::KeyWaiting()) dos::ReadKey();
}

}  // namespace fuzz
