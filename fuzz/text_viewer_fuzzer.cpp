// The text viewer reading a help or lesson text: lines in CR LF, LF or CR, any length, any
// bytes; then every line drawn at a few scroll positions.

#include <cstdint>

#include "app/ttextviewer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  const std::string text = fuzz::WriteInputFile("TEXT.HLP", data, size);
  TTextViewer viewer(TRect(0, 0, 76, 20), nullptr, nullptr, text);
  for (const int x : {0, 250}) {
    viewer.scrollTo(x, size % 7);
    viewer.draw();
  }
  return 0;
}
