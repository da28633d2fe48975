// The sound through JACK, heard by another client of a server the test starts itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <regex>
#include <string>
#include <thread>

#include "host/audio/audio_sink.h"
#include "host/midi/jack_midi_input.h"
#include "host/midi/midi_sink.h"
#include "host/audio/mixer.h"
#include "jack_test_client.h"
#include "private_jack_server.h"
#include "support/audio_analysis.h"

namespace {

using testing_support::JackTestClient;
using testing_support::PrivateJackServer;

using host::kHeadroomFrames;

// Every sample the sink pulls is one more than the last: what arrives shows order and loss.
// The server doubles its buffer on the way, and the sink follows it.
TEST(JackAudioOutputTest, PulledSamplesReachAnotherClientInOrderAndWhole) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  std::string error;
  auto sink = host::makeJackAudioSink(error);
  ASSERT_NE(sink, nullptr) << error;
  EXPECT_EQ(sink->latencyFrames(), 128 + kHeadroomFrames);

  JackTestClient listener(server.name());
  ASSERT_TRUE(listener.connect("klopf:out", listener.portName("in")));
  jack_port_t* out = jack_port_by_name(listener.handle(), "klopf:out");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(jack_port_connected_to(out, "system:playback_1"));
  EXPECT_TRUE(jack_port_connected_to(out, "system:playback_2"));

  std::atomic<int> pulled{0};
  sink->start(
      [&](float* samples, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(++pulled);
        return frames;
      },
      [] {});
  ASSERT_TRUE(listener.waitForAudio(24000));
  ASSERT_EQ(jack_set_buffer_size(listener.handle(), 256), 0);
  for (int tries = 0; tries < 1000 && sink->latencyFrames() != 256 + kHeadroomFrames; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(sink->latencyFrames(), 256 + kHeadroomFrames);
  ASSERT_TRUE(listener.waitForAudio(72000));
  const std::vector<float> heard = listener.audio();
  sink->finish();
  std::size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  ASSERT_LT(first, heard.size());
  EXPECT_EQ(heard[first], 1.0f) << "the first sample pulled comes first";
  std::size_t held = 0;
  for (std::size_t i = first + 1; i < heard.size(); ++i) {
    const float step = heard[i] - heard[i - 1];
    ASSERT_TRUE(step == 1.0f || step == 0.0f) << "at " << i << ": " << heard[i - 1] << " then " << heard[i];
    held += step == 0.0f;
  }
  EXPECT_LT(held, heard.size() / 4) << "a refill that came late holds a sample; most come in time";
  EXPECT_GE(heard.back(), 60000.0f);
}

// Reads the count before `what` in the sink's closing line ("... 3 late refills, ...").
long long closingCount(const std::string& log, const std::string& what) {
  const std::regex line(R"(klopf: audio: JACK closed: latency asked the server's, granted \d+ frames \(\d+\.\d ms\); )"
                        R"(\d+ xruns, \d+ late refills, \d+ short mixes, \d+ rests, \d+ server losses, )"
                        R"(\d+ reconnects.*\n)");
  std::smatch closing;
  if (!std::regex_search(log, closing, line)) return -1;
  const std::string text = closing.str();
  const auto at = text.find(" " + what);
  const auto start = text.rfind(' ', at - 1) + 1;
  return std::stoll(text.substr(start, at - start));
}

// The sink's end on a private server (48 kHz, 128 frames) whose listener hears the sink.
class JackAudioEndTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    std::string error;
    sink_ = host::makeJackAudioSink(error);
    ASSERT_NE(sink_, nullptr) << error;
    listener_ = std::make_unique<JackTestClient>(server_.name());
    ASSERT_TRUE(listener_->connect("klopf:out", listener_->portName("in")));
  }
  // Starts the sink on a steady level; `slowNow`, once true, makes every pull take 300 ms.
  void startSteady(std::atomic<bool>& slowNow, std::atomic<int>& keepUps) {
    sink_->start(
        [&slowNow](float* samples, std::size_t frames) {
          std::fill(samples, samples + frames, 0.5f);
          if (slowNow.load()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return frames;
        },
        [&keepUps] { ++keepUps; });
  }

  PrivateJackServer server_{48000, 128};
  std::unique_ptr<host::PulledAudioSink> sink_;
  std::unique_ptr<JackTestClient> listener_;
};

// A machine that is slow at the end (its lock held long) makes the feeder's last pull wait;
// the cycles meanwhile belong to no port any more, so the closing line counts no late refill
// for them.
TEST_F(JackAudioEndTest, TheEndCountsNoLateRefills) {
  testing::internal::CaptureStderr();
  std::atomic<bool> ending{false};
  std::atomic<int> keepUps{0};
  startSteady(ending, keepUps);
  ASSERT_TRUE(listener_->waitForAudio(24000));
  ending = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the feeder is in its slow pull
  sink_->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  const long long late = closingCount(log, "late refills");
  ASSERT_GE(late, 0) << log;
  // 300 ms are a hundred cycles; a loaded machine may have made a few late before the end.
  EXPECT_LT(late, 20) << log;
}

// A server that stops answering (SIGSTOP) leaves the program's end waiting a bounded time,
// and meanwhile the mix moves along without sound.
TEST_F(JackAudioEndTest, AStoppedServerDoesNotHoldTheEnd) {
  std::atomic<bool> slow{false};
  std::atomic<int> keepUps{0};
  startSteady(slow, keepUps);
  ASSERT_TRUE(listener_->waitForAudio(4800));
  server_.pause();
  for (int tries = 0; tries < 300 && keepUps.load() < 2; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(keepUps.load(), 2) << "no cycles: the mix is kept up";

  // The watchdog: a finish() that hangs fails the test, and the server is let go so that it ends.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  testing::internal::CaptureStderr();
  std::thread ending([&] {
    sink_->finish();
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    done.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }))
        << "finish() waits for the stopped server";
  }
  server_.resume();
  ending.join();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_GE(closingCount(log, "xruns"), 0) << log;
}

// A 1 kHz tone at the mixer's rate keeps its pitch and its length at another rate of the
// server. The pitch is the median of short windows': a refill that came late holds a sample
// and breaks the phase in one of them.
class JackAudioRateTest : public testing::TestWithParam<int> {};

TEST_P(JackAudioRateTest, ToneKeepsPitchAndLength) {
  const int rate = GetParam();
  PrivateJackServer server(rate, 128);
  ASSERT_TRUE(server.running());
  std::string error;
  auto sink = host::makeJackAudioSink(error);
  ASSERT_NE(sink, nullptr) << error;
  EXPECT_EQ(sink->latencyFrames(), (128 * host::Mixer::kSampleRate + rate - 1) / rate + kHeadroomFrames);

  JackTestClient listener(server.name());
  ASSERT_TRUE(listener.connect("klopf:out", listener.portName("in")));
  testing::internal::CaptureStderr();
  std::atomic<std::int64_t> pulled{0};
  sink->start(
      [&](float* samples, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
          samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 *
                                                          static_cast<double>(pulled++) / host::Mixer::kSampleRate));
        }
        return frames;
      },
      [] {});
  ASSERT_TRUE(listener.waitForAudio(static_cast<std::size_t>(rate)));
  const auto pulledAtEnd = static_cast<double>(pulled.load());
  const std::vector<float> heard = listener.audio();
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  // A refill that came too late (a loaded machine) held a cycle of the last sample.
  unsigned long long lateRefills = 0;
  for (auto at = log.find(" late refills"); at != std::string::npos; at = log.find(" late refills", at + 1)) {
    const auto start = log.rfind(' ', at - 1) + 1;
    lateRefills = std::stoull(log.substr(start, at - start));
  }

  std::size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  ASSERT_LT(first + rate / 2, heard.size());
  std::vector<double> pitches;
  for (std::size_t from = first + rate / 10; from + rate / 20 <= heard.size(); from += rate / 20) {
    pitches.push_back(testing_support::dominantFrequency(heard, from, from + rate / 20, rate, 800, 1200));
  }
  ASSERT_GE(pitches.size(), 5u);
  std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
  // Within 0.5 %: a wrong rate is 8 % off or more; on a loaded machine cycles that came late
  // bend some windows by a few hertz.
  EXPECT_NEAR(pitches[pitches.size() / 2], 1000.0, 5.0) << log;
  // What was pulled and not yet heard lies in the ring and in the cycle under way.
  const double heardAtMixerRate = static_cast<double>(heard.size() - first) * host::Mixer::kSampleRate / rate;
  const double heldAtMixerRate = static_cast<double>(lateRefills) * 128 * host::Mixer::kSampleRate / rate;
  EXPECT_NEAR(pulledAtEnd, heardAtMixerRate - heldAtMixerRate, 4 * 256) << log;
}

INSTANTIATE_TEST_SUITE_P(Rates, JackAudioRateTest, testing::Values(44100, 96000));

// Without a server every JACK choice says why at once and leaves the program without it.
TEST(JackAudioOutputTest, NoServerIsAReasonAtOnce) {
  setenv("JACK_DEFAULT_SERVER", "klopf-test-no-such-server", 1);
  std::string error;
  EXPECT_EQ(host::makeJackAudioSink(error), nullptr);
  EXPECT_EQ(error, "no JACK server running");
  error.clear();
  EXPECT_EQ(host::makeJackMidiInput([](const std::uint8_t*, std::size_t, std::int64_t) {}, error), nullptr);
  EXPECT_EQ(error, "no JACK server running");

  testing::internal::CaptureStderr();
  auto fallback = host::makeAudioSink("jack");
  host::Mixer mixer;
  auto midi = host::makeMidiSink({.spec = "jack", .soundFont = ""}, mixer);
  const std::string said = testing::internal::GetCapturedStderr();
  unsetenv("JACK_DEFAULT_SERVER");
  ASSERT_NE(fallback, nullptr);
  ASSERT_NE(midi, nullptr);
  // The audio goes on to the other sinks (whichever answers here); MIDI has no other way out.
  EXPECT_TRUE(said.starts_with("klopf: audio: the JACK server does not answer (no JACK server running); trying the next\n"))
      << said;
  EXPECT_TRUE(said.ends_with("\nklopf: no JACK server running, MIDI output off\n")) << said;
}

// A server that is there but does not answer costs a moment, never the program.
TEST(JackAudioOutputTest, AServerThatDoesNotAnswerIsAReason) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  server.pause();
  std::string error;
  auto sink = host::makeJackAudioSink(error);
  server.resume();
  EXPECT_EQ(sink, nullptr);
  EXPECT_EQ(error, "the JACK server does not answer");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  server.pause();
  testing::internal::CaptureStderr();
  auto chosen = host::makeAudioSink("jack");
  const std::string said = testing::internal::GetCapturedStderr();
  server.resume();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(said.starts_with("klopf: audio: the JACK server does not answer; trying the next\n")) << said;
  error.clear();
  EXPECT_NE(host::makeJackAudioSink(error), nullptr) << "once it answers again: " << error;
}

}  // namespace
