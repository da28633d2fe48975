// The PipeWire sink's pull margin: doubled by an xrun (once per burst, up to its ceiling), a
// quarter shorter after each quiet while (no xrun, no near miss), never below where it began.

#include <gtest/gtest.h>

#include "host/audio/pipewire_pull_margin.h"

namespace {

using Margin = host::PipeWirePullMargin;
constexpr std::int64_t kSecond = 1'000'000'000;

TEST(PipeWirePullMarginTest, AnXrunDoublesItOncePerBurst) {
  Margin margin;
  EXPECT_EQ(margin.frames(), Margin::kStartFrames);
  EXPECT_TRUE(margin.xrun(10 * kSecond));
  EXPECT_FALSE(margin.xrun(10 * kSecond + kSecond / 2));  // the same stall
  EXPECT_EQ(margin.frames(), 2 * Margin::kStartFrames);
  EXPECT_TRUE(margin.xrun(12 * kSecond));
  EXPECT_EQ(margin.frames(), 4 * Margin::kStartFrames);
  for (int i = 0; i < 20; ++i) margin.xrun((20 + 2 * i) * kSecond);
  EXPECT_EQ(margin.frames(), Margin::kMostFrames);
}

TEST(PipeWirePullMarginTest, AQuietWhileTakesAQuarterOffDownToTheStart) {
  Margin margin;
  margin.settle(0);
  EXPECT_FALSE(margin.settle(Margin::kQuietNanos * 2));  // nothing to take off
  for (int i = 0; i < 4; ++i) margin.xrun(i * 2 * kSecond);  // 24 -> 384
  ASSERT_EQ(margin.frames(), 384);
  const std::int64_t lastXrun = 6 * kSecond;
  EXPECT_FALSE(margin.settle(lastXrun + Margin::kQuietNanos - 1));
  EXPECT_TRUE(margin.settle(lastXrun + Margin::kQuietNanos));
  EXPECT_EQ(margin.frames(), 288);
  EXPECT_FALSE(margin.settle(lastXrun + Margin::kQuietNanos + kSecond));  // the next quiet while starts now
  std::int64_t now = lastXrun + Margin::kQuietNanos;
  while (margin.settle(now += Margin::kQuietNanos)) {
  }
  EXPECT_EQ(margin.frames(), Margin::kStartFrames);
  margin.xrun(now);  // an xrun starts the quiet while anew
  EXPECT_FALSE(margin.settle(now + Margin::kQuietNanos - 1));
}

TEST(PipeWirePullMarginTest, NearMissesKeepItWhereItIs) {
  Margin margin;
  margin.xrun(0);
  for (std::int64_t now = kSecond; now <= 3 * Margin::kQuietNanos; now += 10 * kSecond) {
    margin.nearMiss(now);
    EXPECT_FALSE(margin.settle(now));
  }
  EXPECT_EQ(margin.frames(), 2 * Margin::kStartFrames);
  EXPECT_TRUE(margin.settle(4 * Margin::kQuietNanos));
}

}  // namespace
