#pragma once
// The thread between a sound device and the emulated PC. The device's own thread (JACK's
// cycle, SDL's callback, the PulseAudio main loop) never waits for the program: it takes only
// what the feeder has put ready and tells the feeder that it asked. The feeder pulls the mix
// (which takes the machine's lock) and brings the device's buffer up.
//
// While the output rests (a device that can pause does so after three seconds of unchanging
// output), while the device's server is away, and while the device asks for nothing (a server
// that stopped), the feeder moves the mix along without sound instead, so that it stands a
// lead behind the present whenever the device asks again and no sound piles up in the mixer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "host/audio/audio_sink.h"
#include "host/realtime/thread_wake.h"

namespace host {

// A late answer is a dropout: a thread that answers a device asks for precise timer wake-ups
// and the real-time priority the machine's own threads have, and says in the log whether the
// host allowed it ("the feeder thread runs with real-time priority").
void tuneDeviceThread(const char* which);

class AudioFeeder {
 public:
  // What the feeder serves.
  class Device {
   public:
    // On the feeder's thread, after every wake-up while the output sounds: brings the
    // device's buffer up with samples from AudioFeeder::pull().
    virtual void refill(AudioFeeder& feeder) = 0;
    // On the feeder's thread, for a feeder that may rest: the output rests (true) or sounds
    // again (false).
    virtual void pause(bool resting) = 0;

   protected:
    ~Device() = default;
  };

  // `mayRest`: the device pauses after a while of unchanging output.
  AudioFeeder(Device& device, bool mayRest);
  ~AudioFeeder();
  AudioFeeder(const AudioFeeder&) = delete;
  AudioFeeder& operator=(const AudioFeeder&) = delete;

  void start(PulledAudioSink::Pull pull, PulledAudioSink::KeepUp keepUp);
  // Once it returns, the feeder pulls nothing and calls the device no more.
  void stop();

  // The feeder's thread (in Device::refill): the next `frames` of the mix into `out`; returns
  // how many the mix had ready, the rest holds the last sample.
  std::size_t pull(float* out, std::size_t frames);

  // Any thread, without waiting: the device asked for samples.
  void deviceAsks();
  // Any thread: the device's server has gone (true) or is back (false).
  void setDeviceAway(bool away);
  // See PulledAudioSink.
  bool resting() const { return resting_.load() || away_.load(); }
  void soundComing();

  std::uint64_t shortMixes() const { return shortMixes_.load(std::memory_order_relaxed); }
  std::uint64_t rests() const { return rests_.load(std::memory_order_relaxed); }

 private:
  void loop();
  bool restNow(std::uint64_t changesBefore);
  void noteQuiet(const float* samples, std::size_t frames);

  Device& device_;
  const bool mayRest_;
  PulledAudioSink::Pull pull_;
  PulledAudioSink::KeepUp keepUp_;
  std::thread thread_;

  // Hand-off points between the feeder, the device's thread and the program's threads:
  ThreadWake wake_;                          // the device asked, a sound comes, or the feeder stops
  std::atomic<bool> stopping_{false};
  std::atomic<bool> resting_{false};         // the output rests until the next sound
  std::atomic<bool> away_{false};            // the device's server has gone
  std::atomic<std::uint64_t> asks_{0};       // the device's requests so far
  std::atomic<std::uint64_t> changes_{0};    // the changes of sound announced so far
  std::atomic<std::uint64_t> shortMixes_{0};
  std::atomic<std::uint64_t> rests_{0};

  // The feeder's thread only.
  bool paused_ = false;
  float lastSample_ = 0;
  std::int64_t quietFrames_ = 0;
};

}  // namespace host
