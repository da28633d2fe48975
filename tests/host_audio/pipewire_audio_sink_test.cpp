// The PipeWire sink against a real daemon of the test's own (a null sink paced like a device,
// WirePlumber linking streams to it): what the machine mixes reaches the daemon whole and in
// order, the mix follows the quantum the daemon grants, an xrun makes the sink pull earlier,
// silence lets the stream rest and the next sound wakes it without losing its start, and a
// daemon that is not there or does not answer is an error, not a wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/pipewire_server.h"
#include "support/sink_pattern.h"

namespace {

using namespace std::chrono_literals;
using testing_support::patternValue;
using testing_support::waitUntil;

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
  std::unique_ptr<host::PulledAudioSink> open() { return testing_support::openSink(&host::makePipeWireAudioSink); }
  testing_support::PipeWireServer server_;
};

TEST_F(PipeWireAudioSinkTest, WhatTheMixGivesReachesTheDaemonWholeAndInOrder) {
  testing_support::PipeWireMonitorRecording recording;
  testing::internal::CaptureStderr();
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  std::uint64_t next = 0;
  sink->start(
      [&](float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) out[i] = patternValue(next++);
        return frames;
      },
      [] {});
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
  const std::vector<float> sound = testing_support::patternHeard(heard);
  ASSERT_GT(sound.size(), 48000u) << log;
  // A cycle the feeder came too late for (an xrun of a loaded host) may skip what it missed.
  std::smatch closing;
  ASSERT_TRUE(std::regex_search(log, closing, std::regex(R"(PipeWire closed: latency asked 128 frames \(2\.7 ms\), granted \d+ frames \(\d+\.\d ms\); (\d+) xruns, )")))
      << log;
  const std::size_t xruns = std::stoul(closing[1].str());
  // The test's own recording client may lose cycles of its own on a loaded host (its overruns
  // are not counted anywhere): four breaks a second of sound are left to it, while a sink that
  // loses or doubles its pulls breaks the pattern hundreds of times a second.
  const std::size_t recorderLosses = sound.size() / 12000;
  EXPECT_LE(testing_support::patternBreaks(sound), xruns + recorderLosses) << log;
}

// The graph runs at the quantum the daemon decides; the mix's lead follows what it grants.
TEST_F(PipeWireAudioSinkTest, TheMixFollowsTheQuantumTheDaemonGrants) {
  ASSERT_TRUE(server_.run("pw-metadata -n settings 0 clock.force-quantum 256"));
  testing::internal::CaptureStderr();
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  sink->start(
      [](float* out, std::size_t frames) {
        std::fill(out, out + frames, 0.25f);
        return frames;
      },
      [] {});
  EXPECT_TRUE(waitUntil([&] { return sink->latencyFrames() >= 256 && sink->latencyFrames() < 384; }, 2s));
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("quantum asked 128 frames (2.7 ms), granted 256 (5.3 ms)"), std::string::npos) << log;
}

// A stalled machine: cycles find nothing.
TEST_F(PipeWireAudioSinkTest, AnXrunMakesTheSinkPullEarlier) {
  const std::string log = testing_support::logThroughAStall(&host::makePipeWireAudioSink, 30ms);
  EXPECT_NE(log.find(": pulling 48 frames (1.0 ms) before each cycle"), std::string::npos) << log;
  EXPECT_EQ(count(log, ": pulling "), 1u) << log;  // one stall, one step
}

TEST_F(PipeWireAudioSinkTest, SilenceLetsTheStreamRestAndTheNextSoundWakesItWhole) {
  testing_support::PipeWireMonitorRecording recording;
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  testing_support::restThenSound(*sink);
  // The sound after the rest is heard from its first sample on.
  const std::vector<float> heard = recording.samples();
  const auto first = std::find_if(heard.begin(), heard.end(), [](float s) { return s != 0.0f; });
  ASSERT_NE(first, heard.end());
  EXPECT_EQ(*first, patternValue(0));
}

TEST_F(PipeWireAudioSinkTest, AutoTakesTheDaemonWhenItAnswers) {
  std::string log;
  EXPECT_NE(testing_support::chooseAuto(log)->pulled(), nullptr);
  EXPECT_NE(log.find("klopf: audio: sound goes to the PipeWire daemon (KLOPF_AUDIO=pipewire)"), std::string::npos) << log;
}

// A daemon that is there but does not answer (stopped) is given up after a while, or its
// connection fails, whichever comes first.
TEST_F(PipeWireAudioSinkTest, ADaemonThatDoesNotAnswerIsAnError) {
  server_.pause();
  std::string error;
  EXPECT_EQ(host::makePipeWireAudioSink(error), nullptr);
  server_.resume();
  EXPECT_FALSE(error.empty());
}

TEST(PipeWireAudioSinkWithoutDaemonTest, NoDaemonIsAnErrorAtOnce) {
  testing_support::EmptyRuntimeDir noDaemon;
  std::string error;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(host::makePipeWireAudioSink(error), nullptr);  // never starts a daemon of its own
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);  // and does not wait for one
  EXPECT_EQ(error.rfind("no daemon: ", 0), 0u) << error;
}

}  // namespace
