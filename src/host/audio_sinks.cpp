// The fed sinks (WAV file, nothing) and the choice of sink from the KLOPF_AUDIO setting.

#include <cstdio>
#include <stdexcept>

#include "host/audio_sink.h"
#include "host/mixer.h"
#include "host/wav_file.h"

namespace host {
namespace {

class NullAudioSink : public AudioSink {};

class WavAudioSink : public AudioSink {
 public:
  explicit WavAudioSink(const std::string& path) : file_(path, Mixer::kSampleRate) {}
  void write(const float* samples, std::size_t frames) override { file_.write(samples, frames); }
  void finish() override { file_.close(); }

 private:
  WavFile file_;
};

}  // namespace

std::unique_ptr<AudioSink> makeNullAudioSink() { return std::make_unique<NullAudioSink>(); }

std::unique_ptr<AudioSink> makeWavAudioSink(const std::string& path) {
  return std::make_unique<WavAudioSink>(path);
}

std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting) {
  if (setting == "null") return makeNullAudioSink();
  if (setting.rfind("wav:", 0) == 0) {
    try {
      return makeWavAudioSink(setting.substr(4));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "klopf: audio: %s; no sound\n", e.what());
      return makeNullAudioSink();
    }
  }
  if (!setting.empty() && setting != "sdl") {
    std::fprintf(stderr, "klopf: audio: unknown KLOPF_AUDIO \"%s\"; using sdl\n", setting.c_str());
  }
  std::string error;
  if (auto sink = makeSdlAudioSink(error)) return sink;
  while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();  // one line
  std::fprintf(stderr, "klopf: audio: no audio device (%s); no sound\n", error.c_str());
  return makeNullAudioSink();
}

}  // namespace host
