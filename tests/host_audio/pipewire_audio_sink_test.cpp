// The PipeWire sink against a real daemon of the test's own (a null sink paced like a device,
// WirePlumber linking streams to it): what the machine mixes reaches the daemon whole and in
// order, the mix follows the quantum the daemon grants, an xrun makes the sink pull earlier,
// silence lets the stream rest and the next sound wakes it without losing its start, and a
// daemon that is not there or does not answer is an error, not a wait.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/pipewire_server.h"
#include "support/temp_path.h"

namespace {

using namespace std::chrono_literals;

// Exact in float and far from zero: value k of the pattern, 1..1000 over and over.
float patternValue(std::uint64_t k) { return static_cast<float>(k % 1000 + 1) / 2048.0f; }
std::uint64_t patternIndex(float value) { return static_cast<std::uint64_t>(value * 2048.0f) - 1; }

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PipeWireAudioSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.missing().empty()) GTEST_SKIP() << "no PipeWire daemon on this machine: " << server_.missing() << " not installed";
    ASSERT_TRUE(server_.answers());
  }
  std::unique_ptr<host::AudioSink> open() {
    std::string error;
    auto sink = host::makePipeWireAudioSink(error);
    EXPECT_NE(sink, nullptr) << error;
    return sink;
  }
  testing_support::PipeWireServer server_;
};

TEST_F(PipeWireAudioSinkTest, WhatTheMixGivesReachesTheDaemonWholeAndInOrder) {
  testing_support::PipeWireMonitorRecording recording;
  testing::internal::CaptureStderr();
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(sink->pullsSamples());
  std::uint64_t next = 0;
  sink->start([&](float* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = patternValue(next++);
    return frames;
  });
  std::this_thread::sleep_for(1500ms);
  const int lead = sink->latencyFrames();
  sink->finish();
  const std::vector<float> heard = recording.samples();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("granted 128 (2.7 ms)"), std::string::npos) << log;
  EXPECT_GE(lead, 128);  // a cycle and a headroom
  EXPECT_LT(lead, 256);
  // Before the first pull the stream plays silence; every sample the mix gave comes through,
  // none twice, none lost; where a cycle came before its samples the last one is held.
  std::vector<float> sound;  // without the silence and the held samples
  for (float s : heard) {
    if (s != 0.0f && (sound.empty() || s != sound.back())) sound.push_back(s);
  }
  ASSERT_GT(sound.size(), 48000u) << log;
  std::size_t breaks = 0;
  for (std::size_t i = 1; i < sound.size(); ++i) {
    if (sound[i] != patternValue(patternIndex(sound[i - 1]) + 1)) ++breaks;
  }
  EXPECT_EQ(breaks, 0u) << log;
}

// The graph runs at the quantum the daemon decides; the mix's lead follows what it grants.
TEST_F(PipeWireAudioSinkTest, TheMixFollowsTheQuantumTheDaemonGrants) {
  ASSERT_TRUE(server_.run("pw-metadata -n settings 0 clock.force-quantum 256"));
  testing::internal::CaptureStderr();
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  sink->start([](float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.25f);
    return frames;
  });
  EXPECT_TRUE(waitUntil([&] { return sink->latencyFrames() >= 256 && sink->latencyFrames() < 384; }, 2s));
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("quantum asked 128 frames (2.7 ms), granted 256 (5.3 ms)"), std::string::npos) << log;
}

TEST_F(PipeWireAudioSinkTest, AnXrunMakesTheSinkPullEarlier) {
  testing::internal::CaptureStderr();
  {
    auto sink = open();
    ASSERT_NE(sink, nullptr);
    std::atomic<int> pulls{0};
    sink->start([&](float* out, std::size_t frames) {
      std::fill(out, out + frames, 0.25f);
      if (++pulls == 100) std::this_thread::sleep_for(30ms);  // a stalled machine: cycles find nothing
      return frames;
    });
    EXPECT_TRUE(waitUntil([&] { return pulls.load() > 200; }, 5s));
    sink->finish();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(": pulling 48 frames (1.0 ms) before each cycle"), std::string::npos) << log;
  EXPECT_EQ(count(log, ": pulling "), 1u) << log;  // one stall, one step
}

TEST_F(PipeWireAudioSinkTest, SilenceLetsTheStreamRestAndTheNextSoundWakesItWhole) {
  testing_support::PipeWireMonitorRecording recording;
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  std::atomic<int> pulls{0};
  std::atomic<int> keepUps{0};
  std::atomic<bool> sounding{false};
  std::uint64_t next = 0;
  sink->setKeepUp([&] { ++keepUps; });
  sink->start([&](float* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = sounding ? patternValue(next++) : 0.0f;
    ++pulls;
    return frames;
  });
  ASSERT_TRUE(waitUntil([&] { return sink->resting(); }, 10s));
  ASSERT_TRUE(waitUntil([&] { return keepUps.load() >= 2; }, 2s));  // the mix moves on meanwhile
  const int pullsAtRest = pulls.load();
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(pulls.load() - pullsAtRest, 1);  // no more cycles
  sink->soundComing();
  sounding = true;
  EXPECT_FALSE(sink->resting());
  EXPECT_TRUE(waitUntil([&] { return pulls.load() > pullsAtRest + 50; }, 2s));
  sink->finish();
  // The sound after the rest is heard from its first sample on.
  const std::vector<float> heard = recording.samples();
  const auto first = std::find_if(heard.begin(), heard.end(), [](float s) { return s != 0.0f; });
  ASSERT_NE(first, heard.end());
  EXPECT_EQ(*first, patternValue(0));
}

TEST_F(PipeWireAudioSinkTest, AutoTakesTheDaemonWhenItAnswers) {
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("auto");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sink->pullsSamples());
  EXPECT_NE(log.find("klopf: audio: sound goes to the PipeWire daemon (KLOPF_AUDIO=pipewire)"), std::string::npos) << log;
}

// A daemon that is there but does not answer (stopped) is given up after a while.
TEST_F(PipeWireAudioSinkTest, ADaemonThatDoesNotAnswerIsAnError) {
  server_.pause();
  std::string error;
  EXPECT_EQ(host::makePipeWireAudioSink(error), nullptr);
  server_.resume();
  EXPECT_EQ(error, "the PipeWire daemon does not answer");
}

TEST(PipeWireAudioSinkWithoutDaemonTest, NoDaemonIsAnErrorAtOnce) {
  const std::string empty = testing_support::uniqueTempPath("no_pipewire_here");
  std::filesystem::create_directories(empty);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
  ::setenv("PIPEWIRE_RUNTIME_DIR", empty.c_str(), 1);
  std::string error;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(host::makePipeWireAudioSink(error), nullptr);  // never starts a daemon of its own
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);  // and does not wait for one
  EXPECT_EQ(error.rfind("no PipeWire daemon (", 0), 0u) << error;
  ::unsetenv("PIPEWIRE_RUNTIME_DIR");
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::filesystem::remove_all(empty);
}

}  // namespace
