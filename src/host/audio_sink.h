#pragma once
// Where the mixed sound goes: the host's audio device, a WAV file, or nowhere.
// One interface for all of them; makeAudioSink() chooses, from the KLOPF_AUDIO setting.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace host {

class AudioSink {
 public:
  // Fills `frames` mono samples; called by a sink that runs on the host device's own clock.
  using Pull = std::function<void(float* out, std::size_t frames)>;

  virtual ~AudioSink() = default;

  // True for a sink that asks for samples from a thread of its own (the audio device).
  virtual bool pullsSamples() const { return false; }
  virtual void start(Pull pull) { (void)pull; }

  // For sinks that are fed: the next mixed samples.
  virtual void write(const float* samples, std::size_t frames) { (void)samples, (void)frames; }

  // Everything written has reached its destination (file completed, device stopped).
  virtual void finish() {}

  // How far behind the emulated present the sink wants the mix to run, in samples.
  virtual int latencyFrames() const { return 0; }
};

// KLOPF_AUDIO syntax: "sdl" (default), "wav:PATH", "null". A sink that cannot be opened is
// reported in one line on stderr and replaced by the null sink.
std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting);

std::unique_ptr<AudioSink> makeNullAudioSink();
// Throws std::runtime_error when the file cannot be created.
std::unique_ptr<AudioSink> makeWavAudioSink(const std::string& path);
// Returns nullptr (with the reason in `error`) when no audio device can be opened.
std::unique_ptr<AudioSink> makeSdlAudioSink(std::string& error);

}  // namespace host
