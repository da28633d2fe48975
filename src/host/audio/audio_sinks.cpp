// The fed sinks (WAV file, nothing) and the choice of sink from the KLOPF_AUDIO setting.

#include <cstdio>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"
#include "host/audio/wav_file.h"

namespace host {
namespace {

class NullAudioSink : public FedAudioSink {
 public:
  void write(const float*, std::size_t) override {}
  void finish() override {}
};

// A file that fails is reported once and is the null sink from then on.
class WavAudioSink : public FedAudioSink {
 public:
  WavAudioSink(std::unique_ptr<WavFile> file, AudioFailureReport report)
      : file_(std::move(file)), report_(std::move(report)) {}
  void write(const float* samples, std::size_t frames) override {
    if (!failed_ && !file_->write(samples, frames)) failed();
  }
  void finish() override {
    if (!failed_ && !file_->close()) failed();
  }

 private:
  void failed() {
    failed_ = true;
    if (report_) report_(file_->error());
  }
  std::unique_ptr<WavFile> file_;
  AudioFailureReport report_;
  bool failed_ = false;
};

}  // namespace

bool isFileOrNullAudio(const std::string& setting) { return setting == "null" || setting.rfind("wav:", 0) == 0; }

std::unique_ptr<FedAudioSink> makeNullAudioSink() { return std::make_unique<NullAudioSink>(); }

void reportAudioFailureOnStderr(const std::string& what) { std::fprintf(stderr, "klopf: audio: %s; no sound\n", what.c_str()); }

namespace {

std::unique_ptr<FedAudioSink> wavSinkOn(std::unique_ptr<WavFile> file, const AudioFailureReport& report) {
  if (!file) return nullptr;
  return std::make_unique<WavAudioSink>(std::move(file), report);
}

}  // namespace

std::unique_ptr<FedAudioSink> makeWavAudioSink(const std::string& path, const AudioFailureReport& report,
                                               std::string& error) {
  return wavSinkOn(WavFile::create(path, Mixer::kSampleRate, error), report);
}

std::unique_ptr<FedAudioSink> makeWavAudioSink(int fd, const std::string& name, const AudioFailureReport& report,
                                               std::string& error) {
  return wavSinkOn(WavFile::create(FileDescriptor(fd), name, Mixer::kSampleRate, error), report);
}

namespace {

using DeviceSinkMaker = std::unique_ptr<PulledAudioSink> (*)(std::string& error);

struct DeviceSinkChoice {
  const char* name;    // the KLOPF_AUDIO value
  const char* what;    // how the log names it
  DeviceSinkMaker make;
};

// In the order "auto" tries them: the desktop's server first (PipeWire natively, else through
// the PulseAudio API), then a studio's JACK, then whatever SDL finds (ALSA on a machine without
// a server).
constexpr DeviceSinkChoice kDeviceSinks[] = {
    {"pipewire", "the PipeWire daemon", &makePipeWireAudioSink},
    {"pulse", "the PulseAudio server", &makePulseAudioSink},
    {"jack", "the JACK server", &makeJackAudioSink},
    {"sdl", "SDL's audio device", &makeSdlAudioSink},
};

std::string oneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// "the JACK server does not answer (no JACK server running)"; a reason that names its sink
// itself ("the PulseAudio server does not answer") stands alone.
std::string notAnswering(const DeviceSinkChoice& choice, const std::string& reason) {
  if (reason.starts_with(choice.what)) return reason;
  return std::string(choice.what) + " does not answer (" + reason + ")";
}

}  // namespace

std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting, const AudioFailureReport& report) {
  if (setting == "null") return makeNullAudioSink();
  if (setting.rfind("wav:", 0) == 0) {
    std::string error;
    if (auto sink = makeWavAudioSink(setting.substr(4), report, error)) return sink;
    if (report) report(error);
    return makeNullAudioSink();
  }
  const DeviceSinkChoice* chosen = nullptr;
  for (const DeviceSinkChoice& choice : kDeviceSinks) {
    if (setting == choice.name) chosen = &choice;
  }
  if (chosen == nullptr && !setting.empty() && setting != "auto") {
    std::fprintf(stderr, "klopf: audio: unknown KLOPF_AUDIO \"%s\"; using auto\n", setting.c_str());
  }
  // A sink named by the setting comes first; the others follow, as "auto" has them.
  std::vector<const DeviceSinkChoice*> order;
  if (chosen != nullptr) order.push_back(chosen);
  for (const DeviceSinkChoice& choice : kDeviceSinks) {
    if (&choice != chosen) order.push_back(&choice);
  }
  std::string reasons;
  for (const DeviceSinkChoice* choice : order) {
    std::string error;
    if (auto sink = choice->make(error)) {
      std::fprintf(stderr, "klopf: audio: sound goes to %s (KLOPF_AUDIO=%s)\n", choice->what, choice->name);
      return sink;
    }
    error = oneLine(error);
    if (choice != order.back()) {
      std::fprintf(stderr, "klopf: audio: %s; trying the next\n", notAnswering(*choice, error).c_str());
    }
    reasons += (reasons.empty() ? "" : "; ") + std::string(choice->name) + ": " + error;
  }
  if (report) report("no audio device (" + reasons + ")");
  return makeNullAudioSink();
}

}  // namespace host
