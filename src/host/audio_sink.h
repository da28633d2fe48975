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

// What the owner is told when its sink fails, in one line without the program's name ("cannot
// write out.wav: No space left on device"). From then on the sink drops what it is fed.
using AudioFailureReport = std::function<void(const std::string& what)>;
// The program's report: one line "klopf: audio: WHAT; no sound" on stderr.
void reportAudioFailureOnStderr(const std::string& what);

// KLOPF_AUDIO syntax: "sdl" (default), "jack", "wav:PATH", "null". A sink that cannot be opened is
// reported through `report` and replaced by the null sink; a WAV file that cannot be written
// any more is reported the same way and takes nothing more (what it holds stays playable).
std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting,
                                         const AudioFailureReport& report = reportAudioFailureOnStderr);

std::unique_ptr<AudioSink> makeNullAudioSink();
// Throws std::runtime_error when the file cannot be created.
std::unique_ptr<AudioSink> makeWavAudioSink(const std::string& path,
                                            const AudioFailureReport& report = reportAudioFailureOnStderr);
// Returns nullptr (with the reason in `error`) when no audio device can be opened.
std::unique_ptr<AudioSink> makeSdlAudioSink(std::string& error);
// A port "out" of the JACK client "klopf"; nullptr (with the reason) when no server answers.
std::unique_ptr<AudioSink> makeJackAudioSink(std::string& error);

}  // namespace host
