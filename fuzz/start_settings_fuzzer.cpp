// The start settings reader on a KLOPF.INI the user edited: every bad value is told and waits
// for Return, so each input finds the keyboard buffer full of Returns.

#include <cstdint>

#include "common/bar_definition.h"
#include "config/start_settings.h"
#include "dos/bios_keyboard.h"
#include "fuzz_support.h"
#include "sound/sound_mode.h"

namespace {

constexpr std::uint16_t kReturnKey = 0x1C0D;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  const std::string settings = fuzz::WriteInputFile("klopf.ini", data, size);
  StartSettings = StartSettingsRecord{};
  SoundMode = 0;
  BarFileName.clear();
  while (dos::StuffKey(kReturnKey)) {
  }
  ReadStartSettings(settings);
  fuzz::DrainKeyboard();
  return 0;
}
