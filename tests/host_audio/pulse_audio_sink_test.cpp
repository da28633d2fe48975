// The PulseAudio sink against a real server of the test's own (a null sink paced like a device):
// what the machine mixes reaches the server whole and in order, an underflow makes the stream
// queue more, silence lets the stream rest and the next sound wakes it.

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/pulse_server.h"
#include "support/sink_pattern.h"

namespace {

using namespace std::chrono_literals;
using testing_support::patternValue;
using testing_support::waitUntil;

class PulseAudioSinkTest : public testing::Test {
 protected:
  std::unique_ptr<host::AudioSink> open() { return testing_support::openSink(&host::makePulseAudioSink); }
  testing_support::PulseServer server_;
};

std::vector<float> recordMonitor(std::chrono::milliseconds length) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
  int error = 0;
  pa_simple* recorder = pa_simple_new(nullptr, "klopf test", PA_STREAM_RECORD, testing_support::PulseServer::kMonitor,
                                      "monitor", &spec, nullptr, nullptr, &error);
  if (recorder == nullptr) {
    ADD_FAILURE() << "cannot record the monitor: " << error;
    return {};
  }
  std::vector<float> samples(static_cast<std::size_t>(48 * length.count()));
  pa_simple_read(recorder, samples.data(), samples.size() * sizeof(float), &error);
  pa_simple_free(recorder);
  return samples;
}

TEST_F(PulseAudioSinkTest, WhatTheMixGivesReachesTheServerWholeAndInOrder) {
  ASSERT_TRUE(server_.answers());
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(sink->pullsSamples());
  EXPECT_GE(sink->latencyFrames(), 128);
  std::uint64_t next = 0;
  testing::internal::CaptureStderr();
  sink->start([&](float* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = patternValue(next++);
    return frames;
  });
  const std::vector<float> heard = recordMonitor(1500ms);
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  // Before the first pull the server plays silence; every sample the mix gave comes through,
  // none twice, none lost, but where the server ran dry: it plays silence and keeps its time
  // (what comes too late is skipped), and the refill it asks for holds the last sample.
  const std::vector<float> sound = testing_support::patternHeard(heard);
  ASSERT_GT(sound.size(), 48000u);
  const std::size_t breaks = testing_support::patternBreaks(sound);
  std::size_t underflows = 0;
  for (auto at = log.find("underflow "); at != std::string::npos; at = log.find("underflow ", at + 1)) ++underflows;
  EXPECT_LE(breaks, underflows) << log;
}

TEST_F(PulseAudioSinkTest, AutoTakesTheServerWhenItAnswers) {
  ASSERT_TRUE(server_.answers());
  std::string log;
  EXPECT_TRUE(testing_support::chooseAuto(log)->pullsSamples());
  EXPECT_NE(log.find("klopf: audio: sound goes to the PulseAudio server (KLOPF_AUDIO=pulse)"), std::string::npos) << log;
}

// A stalled machine: the server runs dry.
TEST_F(PulseAudioSinkTest, AnUnderflowQueuesAPeriodMore) {
  ASSERT_TRUE(server_.answers());
  const std::string log = testing_support::logThroughAStall(&host::makePulseAudioSink, 60ms);
  EXPECT_NE(log.find("underflow 1: asking"), std::string::npos) << log;
  EXPECT_NE(log.find("stream grown"), std::string::npos) << log;
}

TEST_F(PulseAudioSinkTest, SilenceLetsTheStreamRestAndTheNextSoundWakesIt) {
  ASSERT_TRUE(server_.answers());
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  testing_support::restThenSound(*sink);
}

TEST(PulseAudioSinkWithoutServerTest, NoServerIsAnErrorAtOnce) {
  testing_support::EmptyRuntimeDir noServer;
  ::unsetenv("PULSE_SERVER");
  std::string error;
  EXPECT_EQ(host::makePulseAudioSink(error), nullptr);  // never starts a server of its own
  EXPECT_FALSE(error.empty());
}

}  // namespace
