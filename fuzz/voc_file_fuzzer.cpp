// The sample file reader. A file it cannot use ends the program; here the fatal end is cut
// short, so the run goes on with the next input.

#include <cstdint>

#include "fuzz_support.h"
#include "sound/card_memory.h"
#include "sound/voc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  const std::string samples = fuzz::WriteInputFile("Sample.voc", data, size);
  VoiceRecord voice;
  voice.SamplesAddress = kVoiceArea;
  fuzz::RunUpToFatalEnd([&voice, &samples] { ReadVocFile(voice, samples); });
  if (voice.Length > kVoiceSamples) __builtin_trap();
  return 0;
}
