// The fed sinks (WAV file, nothing) and the choice of sink from the KLOPF_AUDIO setting.

#include <cstdio>
#include <stdexcept>

#include "host/audio_sink.h"
#include "host/mixer.h"
#include "host/wav_file.h"

namespace host {
namespace {

// Inherits the do-nothing defaults: it is fed rather than pulling, drops what it gets and asks for
// no latency.
class NullAudioSink : public AudioSink {};

// A file that fails is reported once and is the null sink from then on.
class WavAudioSink : public AudioSink {
 public:
  WavAudioSink(const std::string& path, AudioFailureReport report)
      : file_(path, Mixer::kSampleRate), report_(std::move(report)) {}
  void write(const float* samples, std::size_t frames) override {
    // Once failed_ is set the file is not touched again, here or in finish(), so one failure gives
    // one report.
    if (!failed_ && !file_.write(samples, frames)) failed();
  }
  void finish() override {
    if (!failed_ && !file_.close()) failed();
  }

 private:
  void failed() {
    failed_ = true;
    if (report_) report_(file_.error());
  }
  WavFile file_;
  AudioFailureReport report_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<AudioSink> makeNullAudioSink() { return std::make_unique<NullAudioSink>(); }

void reportAudioFailureOnStderr(const std::string& what) { std::fprintf(stderr, "klopf: audio: %s; no sound\n", what.c_str()); }

std::unique_ptr<AudioSink> makeWavAudioSink(const std::string& path, const AudioFailureReport& report) {
  return std::make_unique<WavAudioSink>(path, report);
}

std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting, const AudioFailureReport& report) {
  if (setting == "null") return makeNullAudioSink();
  // Matches only at the start of the setting: "wav:out.wav" leaves the path "out.wav".
  if (setting.rfind("wav:", 0) == 0) {
    try {
      return makeWavAudioSink(setting.substr(4), report);
    } catch (const std::exception& e) {
      // The exception ends here as a report and a null sink, so a bad path costs the sound but not
      // the program.
      if (report) report(e.what());
      return makeNullAudioSink();
    }
  }
  if (setting == "jack") {
    std::string error;
    // A JACK sink that cannot be opened gives silence; SDL is not tried in its place.
    if (auto sink = makeJackAudioSink(error)) return sink;
    if (report) report(error);
    return makeNullAudioSink();
  }
  // An empty setting means SDL without a word. An unknown one is only warned about on stderr, not
  // through `report`, since sound may still come from SDL.
  if (!setting.empty() && setting != "sdl") {
    std::fprintf(stderr, "klopf: audio: unknown KLOPF_AUDIO \"%s\"; using sdl\n", setting.c_str());
  }
  std::string error;
  if (auto sink = makeSdlAudioSink(error)) return sink;
  while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();  // one line
  if (report) report("no audio device (" + error + ")");
  return makeNullAudioSink();
}

}  // namespace host
