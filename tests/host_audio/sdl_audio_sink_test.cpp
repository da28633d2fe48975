// The SDL sink on a real server of the test's own (SDL's PulseAudio driver, a null sink paced
// like a device): SDL's thread never waits for the machine, a busy machine costs held samples.

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "support/pulse_server.h"

// SDL2's PulseAudio driver leaves the answers its device watch asks for unfreed (its own
// thread, not ours); the leak check of the sanitized build overlooks what SDL allocated, which
// it can tell only from whole stacks (libpulse has no frame pointers).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

using namespace std::chrono_literals;

class SdlAudioSinkTest : public testing::Test {
 protected:
  SdlAudioSinkTest() { ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1); }
  ~SdlAudioSinkTest() override { ::unsetenv("SDL_AUDIODRIVER"); }
  testing_support::PulseServer server_;
};

// The longest run of exact zeros after the first sound.
std::size_t longestSilence(const std::vector<float>& samples) {
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0.0f) ++first;
  std::size_t longest = 0, run = 0;
  for (std::size_t i = first; i < samples.size(); ++i) {
    run = samples[i] == 0.0f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The machine holds its lock for 300 ms once (a stall of the program): SDL's thread goes on
// asking and is given the last sample held, where a callback that waited would leave the
// server to play silence.
TEST_F(SdlAudioSinkTest, ABusyMachineCostsHeldSamplesNotSilence) {
  ASSERT_TRUE(server_.answers());
  testing::internal::CaptureStderr();
  std::string error;
  auto sink = host::makeSdlAudioSink(error);
  ASSERT_NE(sink, nullptr) << error;
  EXPECT_EQ(sink->latencyFrames(), 256 + host::kHeadroomFrames);
  std::atomic<int> pulls{0};
  sink->start(
      [&](float* out, std::size_t frames) {
        std::fill(out, out + frames, 0.25f);
        if (++pulls == 200) std::this_thread::sleep_for(300ms);
        return frames;
      },
      [] {});
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
  int code = 0;
  pa_simple* recorder = pa_simple_new(nullptr, "klopf test", PA_STREAM_RECORD, testing_support::PulseServer::kMonitor,
                                      "monitor", &spec, nullptr, nullptr, &code);
  ASSERT_NE(recorder, nullptr) << code;
  std::vector<float> heard(48000 * 2);
  pa_simple_read(recorder, heard.data(), heard.size() * sizeof(float), &code);
  pa_simple_free(recorder);
  const int pulled = pulls.load();
  sink->finish();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_GT(pulled, 200) << log;
  EXPECT_LT(longestSilence(heard), 48000u / 20) << log;  // a few underflows of the server at most
  const std::smatch closing = [&] {
    std::smatch match;
    std::regex_search(log, match,
                      std::regex(R"(klopf: audio: SDL closed: latency asked 256 frames \(5\.3 ms\), granted 256 frames )"
                                 R"(\(5\.3 ms\); underflows unknown, (\d+) late refills, \d+ short mixes, 0 rests, )"
                                 R"(0 server losses, 0 reconnects\n)"));
    return match;
  }();
  ASSERT_FALSE(closing.empty()) << log;
  EXPECT_GE(std::stoi(closing[1]), 1) << "SDL asked while the machine was busy";
}

}  // namespace
