// The mixer: a change synced at a position takes effect exactly there; late changes take the
// earliest sample still open.

#include <gtest/gtest.h>

#include "host/audio/mixer.h"

namespace {

class ConstantSource : public host::SoundSource {
 public:
  float level = 0;
  void generate(float* out, std::size_t frames) override {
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

}  // namespace
