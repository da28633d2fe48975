// The PulseAudio sink against a real server of the test's own (a null sink paced like a device):
// what the machine mixes reaches the server whole and in order, an underflow makes the stream
// queue more, silence lets the stream rest and the next sound wakes it.

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/pulse_server.h"
#include "support/temp_path.h"

namespace {

using namespace std::chrono_literals;

// Value k of the pattern: exact in float, far from zero, and another for each sample of a test
// (the pattern repeats after 2^20 samples, 21 s).
constexpr double kPatternScale = 1 << 21;
float patternValue(std::uint64_t k) { return static_cast<float>((k % (1 << 20) + 1) / kPatternScale); }
std::uint64_t patternIndex(float value) { return static_cast<std::uint64_t>(std::lround(value * kPatternScale)) - 1; }

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class PulseAudioSinkTest : public testing::Test {
 protected:
  std::unique_ptr<host::PulledAudioSink> open() {
    std::string error;
    auto sink = host::makePulseAudioSink(error);
    EXPECT_NE(sink, nullptr) << error;
    return sink;
  }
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

// What the server played against what the mix gave (`pullStarts`: the pattern's index at the
// start of each pull). From one sample of sound to the next the pattern goes on by one, with two
// exceptions: the sink fills what it has not pulled of a request with its last sample, so that
// sample may repeat where a pull begins; and where the server ran dry it played silence and
// skipped what came too late, so the pattern may jump forward across silence. Anything else is a
// fault: a sample doubled, samples lost, or the pattern going back.
std::vector<std::string> faultsInOrder(const std::vector<float>& heard, const std::set<std::uint64_t>& pullStarts,
                                       std::size_t& soundSamples) {
  std::vector<std::string> faults;
  std::optional<std::uint64_t> previous;
  bool silenceBetween = false;
  soundSamples = 0;
  for (std::size_t at = 0; at < heard.size(); ++at) {
    if (heard[at] == 0.0f) {
      silenceBetween = true;
      continue;
    }
    ++soundSamples;
    const std::uint64_t k = patternIndex(heard[at]);
    if (previous && k != *previous + 1) {
      const std::string where = " at sample " + std::to_string(at) + " heard";
      if (k == *previous && !pullStarts.contains(k + 1)) {
        faults.push_back("sample " + std::to_string(k) + " doubled" + where);
      } else if (k > *previous + 1 && !silenceBetween) {
        faults.push_back("samples " + std::to_string(*previous + 1) + " to " + std::to_string(k - 1) + " lost" + where);
      } else if (k < *previous) {
        faults.push_back("sample " + std::to_string(k) + " after " + std::to_string(*previous) + where);
      }
    }
    previous = k;
    silenceBetween = false;
  }
  return faults;
}

TEST_F(PulseAudioSinkTest, WhatTheMixGivesReachesTheServerWholeAndInOrder) {
  ASSERT_TRUE(server_.answers());
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  EXPECT_GE(sink->latencyFrames(), 128);
  std::uint64_t next = 0;
  std::set<std::uint64_t> pullStarts;  // the feeder's until the sink has finished
  testing::internal::CaptureStderr();
  sink->start(
      [&](float* out, std::size_t frames) {
        pullStarts.insert(next);
        for (std::size_t i = 0; i < frames; ++i) out[i] = patternValue(next++);
        return frames;
      },
      [] {});
  const std::vector<float> heard = recordMonitor(1500ms);
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  std::size_t soundSamples = 0;
  const std::vector<std::string> faults = faultsInOrder(heard, pullStarts, soundSamples);
  EXPECT_GT(soundSamples, 48000u);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front() << "\n" << log;
  const std::regex closingLine(
      R"(klopf: audio: PulseAudio closed: latency asked \d+ frames \(\d+\.\d ms\), granted \d+ frames \(\d+\.\d ms\); )"
      R"(\d+ underflows, \d+ late refills, \d+ short mixes, 0 rests, 0 server losses, 0 reconnects\n)");
  EXPECT_TRUE(std::regex_search(log, closingLine)) << log;
}

TEST_F(PulseAudioSinkTest, AutoTakesTheServerWhenItAnswers) {
  ASSERT_TRUE(server_.answers());
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("auto");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(sink->pulled(), nullptr);
  EXPECT_NE(log.find("klopf: audio: sound goes to the PulseAudio server (KLOPF_AUDIO=pulse)"), std::string::npos) << log;
}

TEST_F(PulseAudioSinkTest, AnUnderflowQueuesAPeriodMore) {
  ASSERT_TRUE(server_.answers());
  testing::internal::CaptureStderr();
  {
    auto sink = open();
    ASSERT_NE(sink, nullptr);
    std::atomic<int> pulls{0};
    sink->start(
        [&](float* out, std::size_t frames) {
          std::fill(out, out + frames, 0.25f);
          if (++pulls == 100) std::this_thread::sleep_for(60ms);  // a stalled machine: the server runs dry
          return frames;
        },
        [] {});
    EXPECT_TRUE(waitUntil([&] { return pulls.load() > 200; }, 5s));
    sink->finish();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("underflow 1: asking"), std::string::npos) << log;
  EXPECT_NE(log.find("stream grown"), std::string::npos) << log;
}

TEST_F(PulseAudioSinkTest, SilenceLetsTheStreamRestAndTheNextSoundWakesIt) {
  ASSERT_TRUE(server_.answers());
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  std::atomic<int> pulls{0};
  std::atomic<int> keepUps{0};
  sink->start(
      [&](float* out, std::size_t frames) {
        std::fill(out, out + frames, 0.0f);
        ++pulls;
        return frames;
      },
      [&] { ++keepUps; });
  ASSERT_TRUE(waitUntil([&] { return sink->resting(); }, 10s));
  ASSERT_TRUE(waitUntil([&] { return keepUps.load() >= 2; }, 2s));  // the mix moves on meanwhile
  const int pullsAtRest = pulls.load();
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(pulls.load() - pullsAtRest, 1);  // no more requests from the server
  sink->soundComing();
  EXPECT_FALSE(sink->resting());
  EXPECT_TRUE(waitUntil([&] { return pulls.load() > pullsAtRest + 10; }, 2s));
  sink->finish();
}

// A server killed while the sound plays is one line at once; meanwhile the mix moves along
// without sound, and the sound of the server started again comes from the present on.
TEST_F(PulseAudioSinkTest, AServerThatGoesIsToldAtOnceAndItsRestartBringsTheSoundBack) {
  ASSERT_TRUE(server_.answers());
  testing::internal::CaptureStderr();
  auto sink = open();
  ASSERT_NE(sink, nullptr);
  std::atomic<std::uint64_t> next{0};
  std::atomic<int> keepUps{0};
  sink->start(
      [&](float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) out[i] = patternValue(next++);
        return frames;
      },
      [&] { ++keepUps; });
  EXPECT_TRUE(waitUntil([&] { return next.load() > 9600; }, 5s));
  server_.kill();
  EXPECT_TRUE(waitUntil([&] { return sink->resting(); }, 5s));
  const int keepUpsAway = keepUps.load();
  EXPECT_TRUE(waitUntil([&] { return keepUps.load() >= keepUpsAway + 3; }, 5s));
  server_.restart();
  ASSERT_TRUE(server_.answers());
  EXPECT_TRUE(waitUntil([&] { return !sink->resting(); }, 10s));
  const std::vector<float> heard = recordMonitor(500ms);
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](float s) { return s != 0.0f; })) << log;
  const auto gone = log.find("klopf: audio: the PulseAudio server has gone (");
  const auto back = log.find("klopf: audio: the PulseAudio server is back (");
  const auto closed = log.find("klopf: audio: PulseAudio closed: ");
  ASSERT_NE(gone, std::string::npos) << log;
  ASSERT_NE(back, std::string::npos) << log;
  ASSERT_NE(closed, std::string::npos) << log;
  EXPECT_LT(gone, back) << log;
  EXPECT_LT(back, closed) << log;
  EXPECT_NE(log.find(" rests, 1 server losses, 1 reconnects\n", closed), std::string::npos) << log;
}

// The sink that cannot be opened says why in one reason, not two of the same.
TEST_F(PulseAudioSinkTest, AServerThatDoesNotAnswerIsOneReason) {
  ASSERT_TRUE(server_.answers());
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ::setenv("JACK_DEFAULT_SERVER", "klopf-test-no-such-server", 1);
  server_.pause();
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("pulse");
  const std::string log = testing::internal::GetCapturedStderr();
  server_.resume();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("JACK_DEFAULT_SERVER");
  EXPECT_TRUE(log.starts_with("klopf: audio: the PulseAudio server does not answer; trying the next\n")) << log;
}

// A server that is there but silent is given two seconds; where none is there at all the sink
// must neither wait for them nor start a server of its own. The bound is a watchdog far above
// the few milliseconds the answer takes, and below those two seconds.
TEST(PulseAudioSinkWithoutServerTest, NoServerIsAnErrorAtOnce) {
  const std::string empty = testing_support::uniqueTempPath("no_pulse_here");
  std::filesystem::create_directories(empty);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
  ::unsetenv("PULSE_SERVER");
  auto attempt = std::async(std::launch::async, [] {
    std::string error;
    const bool opened = host::makePulseAudioSink(error) != nullptr;
    return std::make_pair(opened, error);
  });
  EXPECT_EQ(attempt.wait_for(1500ms), std::future_status::ready) << "no answer within 1.5 s";
  const auto [opened, error] = attempt.get();  // the environment stays until the attempt is over
  EXPECT_FALSE(opened);
  EXPECT_FALSE(error.empty());
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::filesystem::remove_all(empty);
}

}  // namespace
