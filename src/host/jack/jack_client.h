#pragma once
// The program's one client of a JACK server, named "klopf": the audio output, the MIDI output
// and the MIDI input each add a port to it, and its process callback serves every port in
// each of the server's cycles. The client opens on first use and closes with its last user.
//
// The process callback runs on JACK's real-time thread. A port's user does its share there
// and meets its other threads only through lock-free rings and atomics; the callback takes no
// lock and allocates nothing.
//
// A server that does not answer (stopped, hung) never holds the program: opening the client,
// removing a port and closing the client each wait for it a bounded time, after which the
// program goes on without it; what JACK's threads may still touch stays alive until the
// server answers or the process ends.

#include <jack/jack.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

// One process cycle of the server, its times on the host's monotonic clock (CLOCK_MONOTONIC,
// std::chrono::steady_clock) in nanoseconds.
struct JackCycle {
  jack_nframes_t frames = 0;
  std::int64_t startNanos = 0;   // the time of the cycle's first frame
  std::int64_t periodNanos = 0;  // the time the cycle's frames span

  std::int64_t timeOfFrame(jack_nframes_t offset) const;
  // The frame of `nanos` counted from the cycle's first: negative before it, `frames` or more
  // after the cycle.
  std::int64_t frameOfTime(std::int64_t nanos) const;
};

class JackPortUser {
 public:
  // On JACK's real-time thread, once per cycle.
  virtual void processCycle(const JackCycle& cycle) = 0;

 protected:
  ~JackPortUser() = default;
};

class JackClient {
 public:
  // The process's client, opened now if nobody holds it, without starting a server. Returns
  // nullptr with the reason in `error` when no server answers.
  static std::shared_ptr<JackClient> open(std::string& error);
  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  // Registers a port that `user` serves in every cycle from now on; nullptr with the reason in
  // `error` when the server refuses it.
  jack_port_t* addPort(const char* name, const char* type, unsigned long flags, JackPortUser& user,
                       std::string& error);
  // No cycle calls the port's user any more once this returns; the port is gone.
  void removePort(jack_port_t* port);

  jack_client_t* handle() const;
  std::string name() const;
  jack_nframes_t sampleRate() const;
  jack_nframes_t bufferSize() const;
  std::uint64_t xruns() const;
  bool serverGone() const;

  // The way of the sound out of this client. The mix runs a period (in the mixer's samples) and
  // a headroom behind the emulated present, so that a cycle that comes a little early still
  // finds what the program wrote; the samples then wait up to a period in the audio output's
  // hand-off ring before a cycle takes them. A MIDI message out of the client keeps the same
  // lead behind the present, so that it sounds together with the sound of the same moment.
  int outputLatencyFrames() const;    // in the mixer's samples (PulledAudioSink::latencyFrames)
  std::int64_t outputLeadNanos() const;  // from the emulated present to the server's cycle

 private:
  struct Shared;
  explicit JackClient(jack_client_t* client);

  static constexpr int kMaxPorts = 4;
  // What JACK's threads use: it lives on while a close still waits for the server.
  std::shared_ptr<Shared> shared_;
  std::array<jack_port_t*, kMaxPorts> ports_{};  // under the opening mutex
};

}  // namespace host
