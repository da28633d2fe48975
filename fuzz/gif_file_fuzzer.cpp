// The start picture's reader on whatever file stands under its name: the picture decoded into
// the picture buffer and its palette written to the VGA colour table.

#include <cstdint>

#include "fuzz_support.h"
#include "splash/load_gif_picture.h"
#include "splash/splash_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  AllocateSplashBuffer();
  const std::string picture = fuzz::WriteInputFile("picture.gif", data, size);
  if (LoadGifPicture(picture) > kSplashPixels) __builtin_trap();
  return 0;
}
