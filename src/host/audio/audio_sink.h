#pragma once
// Where the mixed sound goes: the host's audio device, a WAV file, or nowhere.
// Every sink is one of two kinds, and says which by its base class: a device sink is pulled
// (its device asks for samples on its own clock), a file or nothing is fed (the machine writes
// the samples as time goes). makeAudioSink() chooses, from the KLOPF_AUDIO setting.
//
// Opening a sink never throws: an opener returns the sink, or nullptr with the reason in one
// line in `error`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

// How far behind the host clock the mix of an audio device reaches at most, in nanoseconds:
// with the device's headroom, how late a write of the program may come and still land on its
// sample.
inline constexpr std::int64_t kMixLagNanos = 750'000;
// How early a device's request may come against the host clock and still find its samples
// mixed: the device's clock runs a little fast now and then.
inline constexpr int kHeadroomFrames = 32;

class PulledAudioSink;
class FedAudioSink;

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  AudioSink(const AudioSink&) = delete;
  AudioSink& operator=(const AudioSink&) = delete;

  // The sink's kind: exactly one of the two is not null.
  virtual PulledAudioSink* pulled() = 0;
  virtual FedAudioSink* fed() = 0;

  // Everything written has reached its destination (file completed, device stopped); the
  // device sinks write their closing line to stderr.
  virtual void finish() = 0;

 private:
  // Only the two kinds derive from it.
  AudioSink() = default;
  friend class PulledAudioSink;
  friend class FedAudioSink;
};

// A sink whose device asks for samples from a thread of its own. The device's thread never
// waits for the emulated PC: a feeder thread of the sink pulls the mix and keeps the device's
// buffer filled.
class PulledAudioSink : public AudioSink {
 public:
  // Fills `frames` mono samples; returns how many of them the mix had ready (the rest hold the
  // last sample). Called by the sink's feeder thread with no lock of the sink held.
  using Pull = std::function<std::size_t(float* out, std::size_t frames)>;
  // Moves the mix along to the present without sound, while the device rests or is away.
  using KeepUp = std::function<void()>;

  PulledAudioSink* pulled() final { return this; }
  FedAudioSink* fed() final { return nullptr; }

  virtual void start(Pull pull, KeepUp keepUp) = 0;
  // How far behind the emulated present the sink wants the mix to run, in samples.
  virtual int latencyFrames() const = 0;
  // True while the sink pulls nothing and keeps the mix up instead: its device rests after a
  // while of unchanging output, or its server has gone. The owner brings the mix up to its
  // place first when it is about to change the sound of a resting sink.
  virtual bool resting() const = 0;
  // Told before every change of sound (from any thread, with the owner's lock held: it must not
  // wait); it ends a rest.
  virtual void soundComing() = 0;

 protected:
  PulledAudioSink() = default;
};

// A sink that takes the mix as the machine writes it.
class FedAudioSink : public AudioSink {
 public:
  PulledAudioSink* pulled() final { return nullptr; }
  FedAudioSink* fed() final { return this; }

  // The next mixed samples.
  virtual void write(const float* samples, std::size_t frames) = 0;

 protected:
  FedAudioSink() = default;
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
// through `report` and replaced by the null sink. A WAV file that cannot be created or written
// is reported the same way and takes nothing more (what it holds stays playable).
std::unique_ptr<AudioSink> makeAudioSink(const std::string& setting,
                                         const AudioFailureReport& report = reportAudioFailureOnStderr);

// "wav:PATH" and "null": the sinks that can follow virtual time.
bool isFileOrNullAudio(const std::string& setting);

std::unique_ptr<FedAudioSink> makeNullAudioSink();
// The WAV file at `path`; a write that fails later goes to `report`.
std::unique_ptr<FedAudioSink> makeWavAudioSink(const std::string& path, const AudioFailureReport& report,
                                               std::string& error);
// The same on an open file descriptor, which the sink takes over also when it fails (a pipe or
// device is streamed, see host/audio/wav_file.h); `name` names it in the reports.
std::unique_ptr<FedAudioSink> makeWavAudioSink(int fd, const std::string& name, const AudioFailureReport& report,
                                               std::string& error);
// The device sinks; each is nullptr when its server or device does not answer.
std::unique_ptr<PulledAudioSink> makeSdlAudioSink(std::string& error);
std::unique_ptr<PulledAudioSink> makePulseAudioSink(std::string& error);
// A playback stream "klopf" of the PipeWire daemon.
std::unique_ptr<PulledAudioSink> makePipeWireAudioSink(std::string& error);
// A port "out" of the JACK client "klopf".
std::unique_ptr<PulledAudioSink> makeJackAudioSink(std::string& error);

}  // namespace host
