// The host's audio device through SDL2. SDL asks for samples from its own thread; the emulated
// PC answers by mixing up to the position that lies the sink's latency behind its present.

#include <SDL.h>

#include <cstring>

#include "host/alsa/alsa_library_errors.h"
#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"

namespace host {
namespace {

// 5.3 ms per device callback. SDL is the way out only where no sound server answers; with
// 128 frames its PulseAudio backend dropped out several times a minute.
constexpr int kBufferFrames = 256;
// How early a callback may come against the host clock before it waits for the program: the
// callbacks come within a sample or two of their time (a device clock running a little fast).
constexpr int kHeadroomFrames = 32;

class SdlAudioSink : public AudioSink {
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
    return true;
  }

  ~SdlAudioSink() override {
    finish();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool pullsSamples() const override { return true; }
  void start(Pull pull) override {
    pull_ = std::move(pull);
    SDL_PauseAudioDevice(device_, 0);
  }
  void finish() override {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
  }
  // A device buffer and the headroom: the mix must never run ahead of what the program wrote.
  int latencyFrames() const override { return static_cast<int>(frames_) + kHeadroomFrames; }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    auto* sink = static_cast<SdlAudioSink*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const auto frames = static_cast<std::size_t>(bytes) / sizeof(float);
    if (sink->pull_) {
      sink->pull_(out, frames);
    } else {
      std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Uint16 frames_ = kBufferFrames;
  Pull pull_;
};

}  // namespace

std::unique_ptr<AudioSink> makeSdlAudioSink(std::string& error) {
  auto sink = std::make_unique<SdlAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
