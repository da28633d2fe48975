// Choosing the audio sink: a missing device never stops the program, it only costs the sound.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/audio_sink.h"
#include "support/temp_path.h"
#include "support/wav_reader.h"

namespace {

TEST(AudioSinkTest, NoAudioDeviceGivesOneLineAndTheNullSink) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("sdl");
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(sink, nullptr);
  EXPECT_FALSE(sink->pullsSamples());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("no sound"), std::string::npos);
}

TEST(AudioSinkTest, UnwritableWavFileFallsBackToNullSink) {
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("wav:/no/such/dir/x.wav");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(sink, nullptr);
  EXPECT_NE(err.find("cannot create"), std::string::npos);
}

TEST(AudioSinkTest, WavSinkWritesWhatItIsFed) {
  const auto path = testing_support::uniqueTempPath("klopf_sink_test.wav");
  {
    auto sink = host::makeAudioSink("wav:" + path);
    const float samples[] = {0.0f, 0.5f, -0.5f, 1.5f};
    sink->write(samples, 4);
    sink->finish();
  }
  const auto wav = testing_support::readWav(path);
  EXPECT_EQ(wav.sampleRate, 48000);
  ASSERT_EQ(wav.samples.size(), 4u);
  EXPECT_NEAR(wav.samples[1], 0.5, 1e-3);
  EXPECT_NEAR(wav.samples[2], -0.5, 1e-3);
  EXPECT_NEAR(wav.samples[3], 1.0, 1e-3);  // clipped, not wrapped
  std::filesystem::remove(path);
}

}  // namespace
