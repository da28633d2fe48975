// The sample file reader: a file it cannot use gives its failure, and the voice stays as it
// was.

#include <cstdint>

#include "fuzz_support.h"
#include "sound/card_memory.h"
#include "sound/voc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  const std::string samples = fuzz::WriteInputFile("Sample.voc", data, size);
  VoiceRecord voice;
  voice.SamplesAddress = kVoiceArea;
  ReadVocFile(voice, samples);
  if (voice.Length > kVoiceSamples) __builtin_trap();
  return 0;
}
