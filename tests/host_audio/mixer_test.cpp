// The mixer: a change synced at a position takes effect exactly there; late changes take the
// earliest sample still open. A source that comes late is silence before its start, a source
// removed is asked for nothing more, a skip moves the timeline on without output, and the
// change hook runs before the change is rendered.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "host/audio/mixer.h"

namespace {

class ConstantSource : public host::SoundSource {
 public:
  float level = 0;
  std::size_t generated = 0;  // frames the mixer asked for
  void generate(float* out, std::size_t frames) override {
    generated += frames;
    for (std::size_t i = 0; i < frames; ++i) out[i] += level;
  }
};

TEST(MixerTest, ChangesTakeEffectAtTheirSampleAndSourcesAdd) {
  host::Mixer mixer;
  ConstantSource a, b;
  mixer.addSource(a);
  mixer.addSource(b);
  b.level = 0.25f;
  mixer.sync(a, 10);
  a.level = 0.5f;
  std::vector<float> out;
  mixer.mixTo(20, out);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_FLOAT_EQ(out[9], 0.25f);
  EXPECT_FLOAT_EQ(out[10], 0.75f);

  mixer.sync(a, 15);  // already mixed: the change lands at the next open sample
  a.level = 0.0f;
  mixer.mixTo(22, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
}

TEST(MixerTest, ASourceThatComesLateIsSilenceBeforeItsStartAndIsNotAskedForIt) {
  host::Mixer mixer;
  ConstantSource early, late;
  early.level = 0.25f;
  late.level = 0.5f;
  mixer.addSource(early);
  std::vector<float> out;
  mixer.mixTo(8, out);
  mixer.addSource(late);
  mixer.silenceUntil(late, 20);
  mixer.silenceUntil(late, 12);  // already silent there: nothing changes
  mixer.mixTo(30, out);
  ASSERT_EQ(out.size(), 22u);
  EXPECT_FLOAT_EQ(out[0], 0.25f);    // sample 8
  EXPECT_FLOAT_EQ(out[11], 0.25f);   // sample 19
  EXPECT_FLOAT_EQ(out[12], 0.75f);   // sample 20: the late source's first
  EXPECT_EQ(late.generated, 10u);
  EXPECT_EQ(early.generated, 30u);
}

TEST(MixerTest, ARemovedSourceLeavesTheMixAndIsAskedForNothingMore) {
  host::Mixer mixer;
  ConstantSource a, b, c;
  a.level = 0.125f;
  b.level = 0.25f;
  c.level = 0.5f;
  mixer.addSource(a);
  mixer.addSource(b);
  mixer.addSource(c);
  mixer.sync(a, 10);  // rendered ahead, not mixed yet: stays with a
  mixer.sync(c, 6);
  c.level = 1.0f;
  mixer.removeSource(b);
  const std::size_t askedOfB = b.generated;
  std::vector<float> out;
  mixer.mixTo(12, out);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_FLOAT_EQ(out[5], 0.625f);
  EXPECT_FLOAT_EQ(out[6], 1.125f);   // c's change stays on its sample
  EXPECT_FLOAT_EQ(out[11], 1.125f);
  EXPECT_EQ(b.generated, askedOfB);
  EXPECT_EQ(a.generated, 12u);
  mixer.removeSource(b);  // a second time: nothing
  mixer.mixTo(14, out);
  EXPECT_FLOAT_EQ(out[0], 1.125f);
}

TEST(MixerTest, ASkipMovesTheTimelineOnWithoutOutputAndTheSourcesGoOn) {
  host::Mixer mixer;
  ConstantSource a;
  a.level = 0.25f;
  mixer.addSource(a);
  mixer.sync(a, 5);
  a.level = 0.5f;
  mixer.skipTo(100);
  EXPECT_EQ(mixer.mixedTo(), 100);
  EXPECT_EQ(a.generated, 100u);  // its state runs on through the skip, as a sounding tone does
  mixer.skipTo(50);              // behind the timeline: nothing
  EXPECT_EQ(mixer.mixedTo(), 100);
  std::vector<float> out;
  mixer.mixTo(110, out);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  mixer.mixTo(110, out);
  EXPECT_TRUE(out.empty());
}

// The hook comes before the change is rendered, so a resting output can move the mix on to
// where it should stand and the change still lands on its own sample.
TEST(MixerTest, TheChangeHookRunsBeforeEveryChangeAndOnlyThen) {
  host::Mixer mixer;
  ConstantSource a;
  a.level = 0.25f;
  mixer.addSource(a);
  int calls = 0;
  std::size_t generatedAtHook = 0;
  mixer.setChangeHook([&] {
    ++calls;
    generatedAtHook = a.generated;
    if (calls == 1) mixer.skipTo(50);
  });
  mixer.sync(a, 60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(generatedAtHook, 0u);
  a.level = 0.5f;
  std::vector<float> out;
  mixer.mixTo(70, out);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_FLOAT_EQ(out[9], 0.25f);   // sample 59
  EXPECT_FLOAT_EQ(out[10], 0.5f);   // sample 60

  mixer.sync(a, 65);  // late: a change of sound all the same
  EXPECT_EQ(calls, 2);
  mixer.mixTo(80, out);
  mixer.skipTo(90);
  mixer.silenceUntil(a, 95);
  EXPECT_EQ(calls, 2);
}

}  // namespace
