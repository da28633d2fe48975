// The host's sound through a JACK server: a port "out" of the client "klopf", connected to the
// system's playback ports. The server sets the buffer; the mix's lead follows it.
//
// JACK's real-time cycle only copies samples out of a hand-off ring and wakes the sink's feeder
// thread, which pulls the next period from the emulated PC (taking its lock) and converts it
// to the server's rate when that is not the mixer's. So the cycle never waits for the program,
// and a late feeder costs this sink's sound, never the other clients' of the server. Xruns of
// the server and refills that came too late are counted and go to stderr (klopf.log while the
// display runs), at most a line a second, and once more at the end.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/realtime/hand_off_ring.h"
#include "host/jack/jack_client.h"
#include "host/audio/mixer.h"
#include "host/audio/resampler.h"
#include "host/realtime/thread_wake.h"

namespace host {
namespace {

constexpr std::size_t kRingFrames = 32768;  // twice the longest buffer a server offers
constexpr auto kReportInterval = std::chrono::seconds(1);
// The feeder also wakes without cycles, to notice a server that has gone.
constexpr auto kIdleWake = std::chrono::milliseconds(250);
// The playback ports the mono sound goes to: left and right.
constexpr int kPlaybackPorts = 2;

class JackAudioSink : public AudioSink, private JackPortUser {
 public:
  bool open(std::string& error) {
    client_ = JackClient::open(error);
    if (!client_) return false;
    port_ = client_->addPort("out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, *this, error);
    if (port_ == nullptr) return false;
    if (client_->sampleRate() != static_cast<jack_nframes_t>(Mixer::kSampleRate)) {
      ratio_ = static_cast<double>(client_->sampleRate()) / Mixer::kSampleRate;
      resampler_ = std::make_unique<Resampler>();
    }
    std::fprintf(stderr, "klopf: audio: JACK, client %s, %u frames at %u Hz, %s\n", client_->name().c_str(),
                 client_->bufferSize(), client_->sampleRate(), connectToPlayback().c_str());
    return true;
  }

  ~JackAudioSink() override { finish(); }

  bool pullsSamples() const override { return true; }
  void start(Pull pull) override {
    if (feeder_.joinable() || port_ == nullptr) return;
    pull_ = std::move(pull);
    feeder_ = std::thread([this] { feedLoop(); });
  }
  void finish() override {
    if (port_ == nullptr) return;
    stopping_.store(true);
    wake_.notify();
    if (feeder_.joinable()) feeder_.join();
    client_->removePort(port_);
    port_ = nullptr;
    report("");
    client_.reset();
  }
  int latencyFrames() const override { return client_ ? client_->outputLatencyFrames() : 0; }

 private:
  std::string connectToPlayback() {
    const char** ports = jack_get_ports(client_->handle(), nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsPhysical | JackPortIsInput);
    std::string connected;
    for (int i = 0; ports != nullptr && ports[i] != nullptr && i < kPlaybackPorts; ++i) {
      if (jack_connect(client_->handle(), jack_port_name(port_), ports[i]) != 0) continue;
      connected += (connected.empty() ? "" : ", ") + std::string(ports[i]);
    }
    if (ports != nullptr) jack_free(ports);
    return connected.empty() ? "not connected (no playback ports)" : "connected to " + connected;
  }

  // JACK's real-time thread: the period from the ring; what the feeder has not brought yet
  // holds the last sample (a zero would click in a sounding drum).
  void processCycle(const JackCycle& cycle) override {
    auto* out = static_cast<float*>(jack_port_get_buffer(port_, cycle.frames));
    const std::size_t got = ring_.read(out, cycle.frames);
    if (got > 0) lastSample_ = out[got - 1];
    if (got < cycle.frames) {
      std::fill(out + got, out + cycle.frames, lastSample_);
      if (fed_.load(std::memory_order_relaxed)) late_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify();
  }

  void feedLoop() {
    auto lastReport = std::chrono::steady_clock::now() - kReportInterval;
    bool goneReported = false;
    while (!stopping_.load()) {
      refill(client_->bufferSize());
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= kReportInterval && report(" so far")) lastReport = now;
      if (client_->serverGone() && !goneReported) {
        goneReported = true;
        std::fprintf(stderr, "klopf: audio: the JACK server has gone; no sound\n");
      }
      wake_.waitFor(kIdleWake);
    }
  }

  // Brings the ring up to `target` frames at the server's rate.
  void refill(std::size_t target) {
    for (int pulls = 0; pulls < 8; ++pulls) {
      const std::size_t level = ring_.readable();
      if (level >= target) break;
      const std::size_t wanted = target - level;
      const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(wanted) / ratio_));
      mixed_.resize(frames);
      pull_(mixed_.data(), frames);
      if (!resampler_) {
        ring_.write(mixed_.data(), frames);
      } else {
        converted_.resize(static_cast<std::size_t>(std::ceil(frames * ratio_)) + 64);
        for (std::size_t used = 0; used < frames;) {
          const auto result = resampler_->process(mixed_.data() + used, frames - used, false, ratio_,
                                                  converted_.data(), converted_.size());
          ring_.write(converted_.data(), result.generated);
          used += result.used;
          if (result.used == 0 && result.generated == 0) break;
        }
      }
      fed_.store(true, std::memory_order_relaxed);
    }
  }

  // One line when the counts changed since the last (at the end always); true if it wrote one.
  bool report(const char* suffix) {
    const std::uint64_t xruns = client_->xruns();
    const std::uint64_t late = late_.load(std::memory_order_relaxed);
    const bool atEnd = *suffix == '\0';
    if (!atEnd && xruns == reportedXruns_ && late == reportedLate_) return false;
    reportedXruns_ = xruns;
    reportedLate_ = late;
    std::fprintf(stderr, "klopf: audio: JACK, %llu xruns, %llu late refills%s\n",
                 static_cast<unsigned long long>(xruns), static_cast<unsigned long long>(late), suffix);
    return true;
  }

  std::shared_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  double ratio_ = 1;  // the server's rate over the mixer's
  std::unique_ptr<Resampler> resampler_;
  Pull pull_;
  std::thread feeder_;
  std::vector<float> mixed_, converted_;  // the feeder's
  std::uint64_t reportedXruns_ = 0, reportedLate_ = 0;
  float lastSample_ = 0;  // JACK's thread's

  // Hand-off points between the feeder and JACK's thread:
  HandOffRing<float> ring_{kRingFrames};
  ThreadWake wake_;                    // a cycle took samples, or the sink stops
  std::atomic<bool> stopping_{false};
  std::atomic<bool> fed_{false};       // from the first refill on, a short ring is a late refill
  std::atomic<std::uint64_t> late_{0};
};

}  // namespace

std::unique_ptr<AudioSink> makeJackAudioSink(std::string& error) {
  auto sink = std::make_unique<JackAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
