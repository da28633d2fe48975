// The bar file reader: the index of its bar numbers, the first and the last indexed bar loaded,
// and the file rewritten with a bar replaced and one deleted, as the bar file commands do on a
// file the user brought.

#include <cstdint>
#include <string>

#include "common/bar_definition.h"
#include "bars/bar_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  fuzz::WriteInputFile("BARS.TKT", data, size);
  BarFileName = "BARS.TKT";
  BuildBarIndex();
  std::string number;  // the file's first bar
  ReadBar(number);
  if (BarIndex->count() > 0) {
    number = *BarIndex->at(BarIndex->count() - 1);
    ReadBar(number);
  }
  SaveCurrentBar();
  if (BarIndex->count() > 1) DeleteBar(*BarIndex->at(0));
  BuildBarIndex();
  return 0;
}
