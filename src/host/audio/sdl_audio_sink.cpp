// The host's audio device through SDL2. SDL asks for samples from its own thread, which only
// takes them from the device ring; the sink's feeder pulls the mix from the emulated PC, the
// sink's latency behind its present, just in time before SDL's next request, so the ring adds
// its margin to the way of the sound, not a device buffer.

#include <SDL.h>

#include <memory>

#include "host/alsa/alsa_library_errors.h"
#include "host/audio/audio_feeder.h"
#include "host/audio/audio_sink.h"
#include "host/audio/device_ring.h"
#include "host/audio/mixer.h"
#include "host/audio/sink_health.h"

namespace host {
namespace {

// 5.3 ms per device callback. SDL is the way out only where no sound server answers; with
// 128 frames its PulseAudio backend dropped out several times a minute.
constexpr int kBufferFrames = 256;

class SdlAudioSink : public PulledAudioSink, private AudioFeeder::Device {
 public:
  bool open(std::string& error) {
    // ALSA would print its own complaints about a missing card on the terminal; the one line
    // that matters is ours.
    quietAlsaLibraryErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioSink::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error = SDL_GetError();
      return false;
    }
    frames_ = have.samples;
    ring_ = DeviceRing::make(Mixer::kSampleRate, frames_, DeviceRing::Refill::JustInTime, error);
    return ring_ != nullptr;
  }

  ~SdlAudioSink() override {
    finish();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void start(Pull pull, KeepUp keepUp) override {
    feeder_.start(std::move(pull), std::move(keepUp));
    SDL_PauseAudioDevice(device_, 0);
  }
  // The device first, so that the feeder's end is no late refill.
  void finish() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    feeder_.stop();
    if (ring_) writeClosingLine(health());
  }
  // A device buffer and the headroom: the mix must never run ahead of what the program wrote.
  int latencyFrames() const override { return static_cast<int>(frames_) + kHeadroomFrames; }
  bool resting() const override { return feeder_.resting(); }
  void soundComing() override { feeder_.soundComing(); }

 private:
  // SDL's thread.
  static void callback(void* self, Uint8* stream, int bytes) {
    auto* sink = static_cast<SdlAudioSink*>(self);
    sink->ring_->take(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    sink->feeder_.deviceAsks();
  }

  // The feeder's thread.
  void refill(AudioFeeder& feeder) override { ring_->refill(feeder); }
  void pause(bool) override {}  // the output never rests

  SinkHealth health() const {
    SinkHealth health;
    health.sink = "SDL";
    health.rate = Mixer::kSampleRate;
    health.askedFrames = kBufferFrames;
    health.grantedFrames = frames_;
    health.lateRefills = ring_->lateRefills();
    health.shortMixes = feeder_.shortMixes();
    health.rests = feeder_.rests();
    return health;
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Uint16 frames_ = kBufferFrames;
  std::unique_ptr<DeviceRing> ring_;
  AudioFeeder feeder_{*this, false};
};

}  // namespace

std::unique_ptr<PulledAudioSink> makeSdlAudioSink(std::string& error) {
  auto sink = std::make_unique<SdlAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
