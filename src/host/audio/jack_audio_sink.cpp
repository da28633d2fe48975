// The host's sound through a JACK server: a port "out" of the client "klopf", connected to the
// system's playback ports. The server sets the buffer; the mix's lead follows it.
//
// JACK's real-time cycle only copies samples out of the device ring and wakes the sink's
// feeder, which pulls the next period from the emulated PC and converts it to the server's
// rate when that is not the mixer's. So the cycle never waits for the program, and a late
// feeder costs this sink's sound, never the other clients' of the server. Xruns of the server
// and refills that came too late go to stderr (klopf.log while the display runs), at most a
// line a second, and once more in the closing line.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "host/audio/audio_feeder.h"
#include "host/audio/audio_sink.h"
#include "host/audio/device_ring.h"
#include "host/audio/sink_health.h"
#include "host/jack/jack_client.h"

namespace host {
namespace {

constexpr auto kReportInterval = std::chrono::seconds(1);
// The playback ports the mono sound goes to: left and right.
constexpr int kPlaybackPorts = 2;

class JackAudioSink : public PulledAudioSink, private JackPortUser, private AudioFeeder::Device {
 public:
  bool open(std::string& error) {
    client_ = JackClient::open(error);
    if (!client_) return false;
    reported_.dropouts = 0;  // a first report only when there is something to say
    ring_ = DeviceRing::make(static_cast<int>(client_->sampleRate()), client_->bufferSize(),
                             DeviceRing::Refill::AfterEachRequest, error);
    if (!ring_) return false;
    port_ = client_->addPort("out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, *this, error);
    if (port_ == nullptr) return false;
    std::fprintf(stderr, "klopf: audio: JACK, client %s, %u frames at %u Hz, %s\n", client_->name().c_str(),
                 client_->bufferSize(), client_->sampleRate(), connectToPlayback().c_str());
    return true;
  }

  ~JackAudioSink() override { finish(); }

  void start(Pull pull, KeepUp keepUp) override {
    if (port_ != nullptr) feeder_.start(std::move(pull), std::move(keepUp));
  }
  // No cycle takes from the ring once the port is gone, so the feeder's end is no late refill.
  void finish() override {
    if (port_ == nullptr) return;
    client_->removePort(port_);
    port_ = nullptr;
    feeder_.stop();
    writeClosingLine(health());
    client_.reset();
  }
  int latencyFrames() const override { return client_ ? client_->outputLatencyFrames() : 0; }
  bool resting() const override { return feeder_.resting(); }
  void soundComing() override { feeder_.soundComing(); }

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

  // JACK's real-time thread.
  void processCycle(const JackCycle& cycle) override {
    ring_->take(static_cast<float*>(jack_port_get_buffer(port_, cycle.frames)), cycle.frames);
    feeder_.deviceAsks();
  }

  // The feeder's thread.
  void refill(AudioFeeder& feeder) override {
    ring_->refill(feeder);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport_ >= kReportInterval && reportChanges()) lastReport_ = now;
    if (client_->serverGone()) {
      std::fprintf(stderr, "klopf: audio: the JACK server has gone; no sound\n");
      feeder.setDeviceAway(true);
    }
  }
  void pause(bool) override {}  // JACK's cycles run on: the output never rests

  // A line when the counts changed since the last; true if it wrote one.
  bool reportChanges() {
    const SinkHealth now = health();
    if (now.dropouts == reported_.dropouts && now.lateRefills == reported_.lateRefills &&
        now.shortMixes == reported_.shortMixes) {
      return false;
    }
    reported_ = now;
    std::fprintf(stderr, "%s\n", healthLine(now, "so far").c_str());
    return true;
  }

  SinkHealth health() const {
    SinkHealth health;
    health.sink = "JACK";
    health.rate = static_cast<int>(client_->sampleRate());
    health.grantedFrames = client_->bufferSize();
    health.dropoutName = "xruns";
    health.dropouts = client_->xruns();
    health.lateRefills = ring_->lateRefills();
    health.shortMixes = feeder_.shortMixes();
    health.rests = feeder_.rests();
    health.serverLosses = client_->serverGone() ? 1 : 0;
    health.awayAtEnd = client_->serverGone();
    return health;
  }

  std::shared_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  std::unique_ptr<DeviceRing> ring_;
  AudioFeeder feeder_{*this, false};
  // The feeder's:
  std::chrono::steady_clock::time_point lastReport_{};
  SinkHealth reported_;
};

}  // namespace

std::unique_ptr<PulledAudioSink> makeJackAudioSink(std::string& error) {
  auto sink = std::make_unique<JackAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
