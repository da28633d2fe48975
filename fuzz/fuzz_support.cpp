/*
 * Sets up once what the fuzz targets share and turns each input into a file. Prepare fills the
 * scratch path that WriteInputFile builds on, so it has to run first: with an empty path the input
 * would land in the working directory.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/user_messages.h"
#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/dos_files.h"

namespace fuzz {
namespace {

std::filesystem::path ScratchBase() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

struct Scratch {
  std::filesystem::path path;
  // Runs at normal process exit; an abort skips it and leaves the directory behind.
  ~Scratch() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove_all(path, error);
  }
};
Scratch scratch;

}  // namespace

void Prepare() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  std::string pattern = (ScratchBase() / "klopf-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the real directory name.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch.path = pattern;

  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  dos::SetVideoMode(3);
  SetMessageReporter([](MessageKind, std::string_view) {});
  SetYesNoQuestion([](std::string_view) { return true; });
  SetNoticeKeeper([](std::string_view) {});
}

std::string WriteInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = (scratch.path / name).string();
  // The readers keep names of up to kMaxFileNameLength characters: a longer path would be cut,
  // and the run would read nothing.
  if (path.size() > dos::kMaxFileNameLength) {
    std::fprintf(stderr, "fuzz: %s is too long a path for the readers (TMPDIR?)\n", path.c_str());
    std::abort();
  }
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // reader opens the path; trunc drops the previous input of that name.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

void DrainKeyboard() {
  while (dos::KeyWaiting()) dos::ReadKey();
}

}  // namespace fuzz
