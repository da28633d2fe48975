// The practice log reader on a ueben.log of any content: the earlier sessions of a bar, as the
// result window shows them beside a new one.

#include <cstdint>

#include "app/practice_log.h"
#include "app/practice_result_lines.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Prepare();
  fuzz::WriteInputFile("ueben.log", data, size);
  PracticeResult result;
  result.Now = PracticeLogEntry{"2027-01-04 12:43", "014 (config.tkt)", "80", 1, 0, 0, 100};
  result.SubjectTitle = "Takt 014";
  result.Earlier = EarlierPractice("ueben.log", "014 (config.tkt)", 3);
  PracticeResultLines(result);
  return 0;
}
