// The practice settings reader on a ueben.ini the user edited: whatever it holds, every setting
// ends within its range, and the reader never stops the program.

#include <cstdint>
#include <cstdlib>

#include "common/practice_settings.h"
#include "config/practice_settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  fuzz::WriteInputFile("ueben.ini", data, size);
  ReadPracticeSettings("ueben.ini");
  for (const PracticeSetting& setting : kPracticeSettings) {
    const int value = setting.get(PracticeSettings);
    if (value < setting.lowest || value > setting.highest) std::abort();
  }
  return 0;
}
