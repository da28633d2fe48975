// The bar file reader: the index of its bar numbers, the first and the last indexed bar loaded,
// and the file rewritten with a bar replaced and one deleted, as the bar file commands do on a
// file the user brought. Files up to 20,000 bars are read; the rewrites, which go line by line
// whatever the file's size, run on files up to 256 KB (beyond a 16-bit offset), so that the
// large files do not slow the run down sixfold.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bar_definition.h"
#include "bars/bar_file.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kLargestRewritten = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  BarFileName = fuzz::WriteInputFile("BARS.TKT", data, size);
  BuildBarIndex();
  std::string number;  // the file's first bar
  ReadBar(number);
  if (BarIndex->count() > 0) {
    number = *BarIndex->at(BarIndex->count() - 1);
    ReadBar(number);
  }
  if (size > kLargestRewritten) return 0;
  SaveCurrentBar();
  if (BarIndex->count() > 1) DeleteBar(*BarIndex->at(0));
  BuildBarIndex();
  return 0;
}
