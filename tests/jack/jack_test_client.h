#pragma once
// The test's own client of a JACK server, standing for whatever the program's ports are
// connected to: it records what reaches its audio input "in" and its MIDI input "midi_in",
// and writes MIDI events to its output "midi_out" in the next cycle. Its buffers are made
// beforehand, so its process callback allocates nothing.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class JackTestClient {
 public:
  struct MidiEvent {
    jack_nframes_t frame = 0;  // the server's frame time
    std::vector<std::uint8_t> bytes;
  };

  explicit JackTestClient(const std::string& server);
  ~JackTestClient();
  JackTestClient(const JackTestClient&) = delete;
  JackTestClient& operator=(const JackTestClient&) = delete;

  jack_client_t* handle() const { return client_; }
  bool connect(const std::string& source, const std::string& destination);
  std::string portName(const char* shortName) const;

  // Waits (up to a generous timeout) until this much audio or this many events arrived.
  bool waitForAudio(std::size_t frames) const;
  bool waitForMidi(std::size_t events) const;
  std::vector<float> audio() const;
  std::vector<MidiEvent> midi() const;

  // Sends the events in the next cycle, at their frame offsets in it; waits until it did.
  bool sendMidi(const std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>>& events);
  // The start of the cycle that sent them on the monotonic clock (nanoseconds), reckoned from
  // JACK's clock as it stood in that cycle.
  std::int64_t sentCycleStart() const { return sentCycleStart_.load(); }

 private:
  static int process(jack_nframes_t frames, void* self);

  struct StoredEvent {
    jack_nframes_t frame;
    std::uint32_t size;
    std::array<std::uint8_t, 16> bytes;
  };

  jack_client_t* client_ = nullptr;
  jack_port_t* audioIn_ = nullptr;
  jack_port_t* midiIn_ = nullptr;
  jack_port_t* midiOut_ = nullptr;
  std::vector<float> audio_;
  std::atomic<std::size_t> audioFrames_{0};
  std::vector<StoredEvent> midiEvents_;
  std::atomic<std::size_t> midiInCount_{0};
  std::vector<StoredEvent> outgoing_;
  std::atomic<bool> outgoingArmed_{false};
  std::atomic<std::int64_t> sentCycleStart_{0};
};

}  // namespace testing_support
