// The palette: read back from the VGA colour table, written in one run, faded to black in 63
// retrace-paced steps.

#include <vector>

#include "dos/bios_video.h"
#include "pc/vga.h"
#include "program_test_support.h"
#include "splash/splash_palette.h"

namespace {

using program_test::TraceEntry;
using program_test::TracedMachine;

// Checks the palette code through the machine: reading has to give the VGA's default colours, and
// the fade is taken apart from its port trace. The trace is cut into steps at the writes to the
// index port, and the data bytes that follow are collected for each step. Selected steps are then
// compared with values worked out by hand.
TEST(SplashPaletteTest, ReadPaletteTakesTheColourTableAsItStands) {
  TracedMachine machine;
  dos::SetVideoMode(3);
  SplashPalette.fill(0);
  ReadPalette();
  EXPECT_TRUE(SplashPalette == pc::Vga::defaultPalette());
}

TEST(SplashPaletteTest, FadeToBlackTakes63RetracesAndEveryValueReachesZeroAtItsOwnStep) {
  TracedMachine machine;
  SplashPalette.fill(1);
  SplashPalette[0] = 63;
  SplashPalette[1] = 10;
  SplashPalette[2] = 0;
  FadeToBlack();
  const std::vector<TraceEntry> trace = machine.finish();

  // Each step: the retrace wait (status reads), the index 0, then 768 data bytes.
  std::vector<std::vector<unsigned>> steps;
  int statusReads = 0;
  for (const TraceEntry& e : trace) {
    if (e.kind == "in" && e.port == 0x3DA) ++statusReads;
    if (e.kind != "out") continue;
    if (e.port == 0x3C8) {
      EXPECT_EQ(e.value, 0u);
      // Waiting for a retrace takes at least two status reads, as a change has to be seen. The
      // count starts again at each step.
      EXPECT_GE(statusReads, 2) << "step " << steps.size() + 1 << " without a retrace wait";
      statusReads = 0;
      steps.emplace_back();
    } else if (e.port == 0x3C9) {
      ASSERT_FALSE(steps.empty());
      steps.back().push_back(e.value);
    }
  }
  ASSERT_EQ(steps.size(), 63u);
  struct Case {
    std::size_t step;  // 1-based
    unsigned red, green, blue, other;
  };
  // Each value falls by one per step and stops at 0: 10 is 1 after step 9 and 0 after step 10,
  // while 63 needs all 63 steps. The last column is the final byte, which began at 1.
  const Case cases[] = {{1, 62, 9, 0, 0}, {9, 54, 1, 0, 0}, {10, 53, 0, 0, 0}, {11, 52, 0, 0, 0},
                        {62, 1, 0, 0, 0}, {63, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const std::vector<unsigned>& bytes = steps[c.step - 1];
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(bytes[0], c.red);
    EXPECT_EQ(bytes[1], c.green);
    EXPECT_EQ(bytes[2], c.blue);
    EXPECT_EQ(bytes[767], c.other);
  }
  EXPECT_TRUE(SplashPalette == SplashColours{});
}

}  // namespace
