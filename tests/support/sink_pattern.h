#pragma once
// What the tests of the device sinks share: a pattern the pull gives, whose every sample names
// its place (so what reaches the server can be checked whole and in order), a wait for a
// condition, opening a sink, the choice of "auto", and a runtime directory where no server
// answers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio/audio_sink.h"
#include "support/temp_path.h"

namespace testing_support {

// Exact in float and far from zero: value k of the pattern, 1..1000 over and over.
inline float patternValue(std::uint64_t k) { return static_cast<float>(k % 1000 + 1) / 2048.0f; }
inline std::uint64_t patternIndex(float value) { return static_cast<std::uint64_t>(value * 2048.0f) - 1; }

// What was heard of the pattern: without the silence before it and without the samples a
// server or sink held where it ran dry.
inline std::vector<float> patternHeard(const std::vector<float>& recorded) {
  std::vector<float> sound;
  for (float s : recorded) {
    if (s != 0.0f && (sound.empty() || s != sound.back())) sound.push_back(s);
  }
  return sound;
}

// Places where the next sample heard is not the pattern's next.
inline std::size_t patternBreaks(const std::vector<float>& heard) {
  std::size_t breaks = 0;
  for (std::size_t i = 1; i < heard.size(); ++i) {
    if (heard[i] != patternValue(patternIndex(heard[i - 1]) + 1)) ++breaks;
  }
  return breaks;
}

inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A device sink from its opener; fails the test (with the opener's reason) when it does not open.
inline std::unique_ptr<host::PulledAudioSink> openSink(std::unique_ptr<host::PulledAudioSink> (*make)(std::string& error)) {
  std::string error;
  auto sink = make(error);
  EXPECT_NE(sink, nullptr) << error;
  return sink;
}

// Opens a sink and runs it on a machine that stalls once (its 100th pull takes `stall`) until
// it has pulled 200 times; returns all the sink said on stderr meanwhile.
inline std::string logThroughAStall(std::unique_ptr<host::PulledAudioSink> (*make)(std::string& error),
                                    std::chrono::milliseconds stall) {
  testing::internal::CaptureStderr();
  if (auto sink = openSink(make)) {
    std::atomic<int> pulls{0};
    sink->start(
        [&](float* out, std::size_t frames) {
          std::fill(out, out + frames, 0.25f);
          if (++pulls == 100) std::this_thread::sleep_for(stall);
          return frames;
        },
        [] {});
    EXPECT_TRUE(waitUntil([&] { return pulls.load() > 200; }, std::chrono::seconds(5)));
    sink->finish();
  }
  return testing::internal::GetCapturedStderr();
}

// Starts a sink on silence and waits until it rests: meanwhile its keep-up moves the mix on and
// nothing is pulled. Then a sound is announced, and from then on the pull gives the pattern
// (from value 0 on); returns once the sink pulls again, the sink finished.
inline void restThenSound(host::PulledAudioSink& sink) {
  std::atomic<int> pulls{0};
  std::atomic<int> keepUps{0};
  std::atomic<bool> sounding{false};
  std::uint64_t next = 0;
  sink.start(
      [&](float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) out[i] = sounding ? patternValue(next++) : 0.0f;
        ++pulls;
        return frames;
      },
      [&] { ++keepUps; });
  const bool rested = waitUntil([&] { return sink.resting(); }, std::chrono::seconds(10)) &&
                      waitUntil([&] { return keepUps.load() >= 2; }, std::chrono::seconds(2));
  EXPECT_TRUE(rested);
  if (rested) {
    const int pullsAtRest = pulls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(pulls.load() - pullsAtRest, 1);  // the device asks for nothing
    sink.soundComing();
    sounding = true;
    EXPECT_FALSE(sink.resting());
    EXPECT_TRUE(waitUntil([&] { return pulls.load() > pullsAtRest + 50; }, std::chrono::seconds(2)));
  }
  sink.finish();
}

// The sink "auto" chooses, and what it said on stderr meanwhile.
inline std::unique_ptr<host::AudioSink> chooseAuto(std::string& log) {
  testing::internal::CaptureStderr();
  auto sink = host::makeAudioSink("auto");
  log = testing::internal::GetCapturedStderr();
  return sink;
}

// While it lives, the runtime directories point at an empty directory: no server's socket.
class EmptyRuntimeDir {
 public:
  EmptyRuntimeDir() : dir_(uniqueTempPath("no_server_here")) {
    std::filesystem::create_directories(dir_);
    for (const char* name : {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR"}) {
      const char* old = std::getenv(name);
      kept_.emplace_back(name, old ? std::make_unique<std::string>(old) : nullptr);
      ::setenv(name, dir_.c_str(), 1);
    }
  }
  ~EmptyRuntimeDir() {
    for (const auto& [name, old] : kept_) {
      if (old) {
        ::setenv(name.c_str(), old->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(dir_);
  }
  EmptyRuntimeDir(const EmptyRuntimeDir&) = delete;
  EmptyRuntimeDir& operator=(const EmptyRuntimeDir&) = delete;

 private:
  std::string dir_;
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> kept_;
};

}  // namespace testing_support
