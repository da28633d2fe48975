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
  // Returns how many of them the mix had ready; the rest hold the last sample.
  using Pull = std::function<std::size_t(float* out, std::size_t frames)>;
  // Moves the mix along to the present without sound, for a sink whose device rests.
  using KeepUp = std::function<void()>;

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

  // A pulling sink may pause its device after a while of silence, to cost nothing at rest.
  // While it rests it calls `keepUp` now and then instead of pulling, and soundComing() (from
  // any thread, with the owner's lock held: it must not wait) resumes the device before the
  // change of sound that the owner is about to make.
  virtual void setKeepUp(KeepUp keepUp) { (void)keepUp; }
  virtual bool resting() const { return false; }
  virtual void soundComing() {}
};

// What the owner is told when its sink fails, in one line without the program's name ("cannot
// write out.wav: No space left on device"). From then on the sink drops what it is fed.
using AudioFailureReport = std::function<void(const std::string& what)>;
// The program's report: one line "klopf: audio: WHAT; no sound" on stderr.
void reportAudioFailureOnStderr(const std::string& what);

// KLOPF_AUDIO syntax: "auto" (default: a PipeWire daemon, else the PulseAudio server, else a
// running JACK server, else SDL's audio device), "pipewire", "pulse", "jack", "sdl", "wav:PATH",
// "null". A device sink that cannot be
// opened is one line on stderr and the next choice of "auto"; when none opens it is reported
// through `report` and replaced by the null sink. A WAV file that cannot be written any more is
// reported the same way and takes nothing more (what it holds stays playable).
std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting,
                                         const AudioFailureReport& report = reportAudioFailureOnStderr);

// "wav:PATH" and "null": the sinks that can follow virtual time.
bool isFileOrNullAudio(const std::string& setting);

std::unique_ptr<AudioSink> makeNullAudioSink();
// Throws std::runtime_error when the file cannot be created.
std::unique_ptr<AudioSink> makeWavAudioSink(const std::string& path,
                                            const AudioFailureReport& report = reportAudioFailureOnStderr);
// The same on an open file descriptor, which the sink takes over (a pipe or device is streamed,
// see host/audio/wav_file.h); `name` names it in the report. Throws when the header cannot be written.
std::unique_ptr<AudioSink> makeWavAudioSink(int fd, const std::string& name, const AudioFailureReport& report);
// Each returns nullptr (with the reason in `error`) when its server or device does not answer.
std::unique_ptr<AudioSink> makeSdlAudioSink(std::string& error);
std::unique_ptr<AudioSink> makePulseAudioSink(std::string& error);
// A playback stream "klopf" of the PipeWire daemon; nullptr (with the reason) when none answers.
std::unique_ptr<AudioSink> makePipeWireAudioSink(std::string& error);
// A port "out" of the JACK client "klopf"; nullptr (with the reason) when no server answers.
std::unique_ptr<AudioSink> makeJackAudioSink(std::string& error);

}  // namespace host
