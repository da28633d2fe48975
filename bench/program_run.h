#pragma once
// What the benchmarks of the whole program share: a scratch program directory holding the
// shipped files and the settings of a machine without a card (so no card detection runs),
// entered for its lifetime, and keys typed into the emulated PC as its keyboard controller
// types them.

#include <cstdint>
#include <filesystem>

#include "pc/machine.h"

namespace bench {

// PC key codes.
constexpr std::uint16_t kKeyEnter = 0x1C0D;
constexpr std::uint16_t kKeyF2 = 0x3C00;
constexpr std::uint16_t kKeyGreyPlus = 0x4E2B;
constexpr std::uint16_t kKeyAltX = 0x2D00;

class ProgramDirectory {
 public:
  // `sound` is the settings file's sound word ("FM", "SPEAKER" ...).
  explicit ProgramDirectory(const char* sound = "FM");
  ~ProgramDirectory();
  ProgramDirectory(const ProgramDirectory&) = delete;
  ProgramDirectory& operator=(const ProgramDirectory&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Types a key: into the keyboard buffer, with the keyboard's interrupt. From any thread, or
// from a scheduler callback with `locked` (the bus lock is held there already).
void TypeKey(pc::Machine& machine, std::uint16_t code, bool locked = false);

}  // namespace bench
