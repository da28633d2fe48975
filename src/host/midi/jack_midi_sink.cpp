#include "host/midi/jack_midi_sink.h"

#include <jack/midiport.h>

#include <algorithm>
#include <climits>
#include <span>

#include "host/jack/jack_client.h"
#include "host/midi/jack_timed_midi.h"
#include "host/realtime/monotonic_clock.h"
#include "host/realtime/timed_bytes_ring.h"

namespace host {
namespace {

constexpr std::size_t kRingBytes = 65536;

class JackMidiSink : public MidiSink, private JackPortUser {
 public:
  bool open(std::string& error) {
    client_ = JackClient::open(error);
    if (!client_) return false;
    port_ = client_->addPort("midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, *this, error);
    return port_ != nullptr;
  }
  ~JackMidiSink() override {
    if (port_ != nullptr) client_->removePort(port_);
  }

  // The emulated clock runs with the host's, trailing it by the waking thread's lag: the least
  // distance seen between a message's time and the host clock at its sending is the closest
  // estimate of where the emulated clock's zero lies on the host's.
  void send(const MidiMessage& message, std::int64_t time) override {
    emulatedZero_ = std::min(emulatedZero_, monotonicNanos() - time);
    const std::int64_t due = time + emulatedZero_ + client_->outputLeadNanos();
    ring_.push(due, message.bytes.data(), message.bytes.size());  // a full ring: the server has stopped
  }

 private:
  // JACK's real-time thread: the messages due in this cycle, each at its frame.
  void processCycle(const JackCycle& cycle) override { writeDueMidiEvents(port_, cycle, ring_); }

  std::shared_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  std::int64_t emulatedZero_ = LLONG_MAX;  // the sending thread's
  TimedBytesRing ring_{kRingBytes};        // hand-off to JACK's thread
};

}  // namespace

std::unique_ptr<MidiSink> makeJackMidiSink(std::string& error) {
  auto sink = std::make_unique<JackMidiSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
