// Choosing the audio sink: a missing device never stops the program, it only costs the sound.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/sink_pattern.h"
#include "support/temp_path.h"
#include "support/wav_reader.h"

namespace {

// The sink that takes over when no other can: the null sink itself, not a device or file sink.
bool isTheNullSink(const host::AudioSink& sink) {
  const auto null = host::makeNullAudioSink();
  const host::AudioSink& reference = *null;
  return typeid(sink) == typeid(reference);
}

// Without a server or device: one line for each sink tried, the last says there is no sound.
TEST(AudioSinkTest, NoAudioDeviceGivesOneLineEachAndTheNullSink) {
  testing_support::EmptyRuntimeDir noServers;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  struct Case {
    const char* setting;
    const char* first;  // the sink tried first
  };
  for (const Case& c : {Case{"sdl", "sdl"}, Case{"auto", "pipewire"}, Case{"pipewire", "pipewire"},
                        Case{"pulse", "pulse"}, Case{"bogus", "pipewire"}}) {
    testing::internal::CaptureStderr();
    auto sink = host::makeAudioSink(c.setting);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(sink, nullptr);
    EXPECT_TRUE(isTheNullSink(*sink)) << c.setting;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(err.substr(at, end - at));
    }
    ASSERT_GE(lines.size(), 2u) << err;
    const bool unknown = std::string(c.setting) == "bogus";
    if (unknown) {
      EXPECT_EQ(lines.front(), "klopf: audio: unknown KLOPF_AUDIO \"bogus\"; using auto");
      lines.erase(lines.begin());
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(" does not answer ("), std::string::npos) << lines[i];
      EXPECT_TRUE(lines[i].ends_with("; trying the next")) << lines[i];
    }
    EXPECT_TRUE(lines.back().starts_with("klopf: audio: no audio device (" + std::string(c.first) + ": ")) << err;
    EXPECT_TRUE(lines.back().ends_with("; no sound")) << err;
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioSinkTest, UnwritableWavFileFallsBackToNullSink) {
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("wav:/no/such/dir/x.wav");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(sink, nullptr);
  EXPECT_NE(err.find("cannot create"), std::string::npos);
  EXPECT_TRUE(isTheNullSink(*sink));
  testing::internal::CaptureStderr();
  const float samples[480] = {0.5f};
  ASSERT_NE(sink->fed(), nullptr);
  sink->fed()->write(samples, 480);
  sink->finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the sound goes nowhere, without a word
  EXPECT_FALSE(std::filesystem::exists("/no/such/dir/x.wav"));
}

// A WAV sink that cannot be made is nullptr and its reason, never an exception; a descriptor
// handed over is the sink's also when it fails.
TEST(AudioSinkTest, AWavSinkThatCannotBeMadeSaysWhy) {
  std::string error;
  EXPECT_EQ(host::makeWavAudioSink("/no/such/dir/x.wav", nullptr, error), nullptr);
  EXPECT_EQ(error, "cannot create /no/such/dir/x.wav: No such file or directory");
  error.clear();
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  EXPECT_EQ(host::makeWavAudioSink(readOnly, "the output", nullptr, error), nullptr);
  EXPECT_EQ(error, "cannot write the output: Bad file descriptor");
  EXPECT_EQ(::fcntl(readOnly, F_GETFD), -1) << "the descriptor is closed";
}

TEST(AudioSinkTest, WavSinkWritesWhatItIsFed) {
  const auto path = testing_support::uniqueTempPath("klopf_sink_test.wav");
  {
    auto sink = host::makeAudioSink("wav:" + path);
    const float samples[] = {0.0f, 0.5f, -0.5f, 1.5f};
    sink->fed()->write(samples, 4);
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

// A WAV file that cannot be written (here its header already) is one line in the program's
// words and the null sink from then on: no further line, however much sound comes.
TEST(AudioSinkTest, AWavFileThatCannotBeWrittenIsOneLineAndNothingMore) {
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("wav:/dev/full");
  const float samples[480] = {0.5f};
  for (int i = 0; i < 300; ++i) sink->fed()->write(samples, 480);
  sink->finish();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "klopf: audio: cannot write /dev/full: No space left on device; no sound\n");
}

// The header is brought up to date after every second of sound, before the file is closed.
TEST(AudioSinkTest, TheWavHeaderIsCurrentEverySecond) {
  const auto path = testing_support::uniqueTempPath("klopf_sink_header.wav");
  auto dataSize = [&] {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[44] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return static_cast<std::uint32_t>(h[40] | h[41] << 8 | h[42] << 16 | h[43] << 24);
  };
  {
    auto sink = host::makeAudioSink("wav:" + path);
    const std::vector<float> piece(2400, 0.25f);  // 50 ms
    for (int i = 0; i < 19; ++i) sink->fed()->write(piece.data(), piece.size());
    EXPECT_EQ(dataSize(), 0u);
    sink->fed()->write(piece.data(), piece.size());
    EXPECT_EQ(dataSize(), 48000u * 2);  // a second
    for (int i = 0; i < 10; ++i) sink->fed()->write(piece.data(), piece.size());
    EXPECT_EQ(dataSize(), 48000u * 2);
    sink->finish();
    EXPECT_EQ(dataSize(), 48000u * 3);  // a second and a half
  }
  std::filesystem::remove(path);
}

}  // namespace
