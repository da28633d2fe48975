// The clock through JACK: a port "clock_out" of the client "klopf". The sender hands a message
// over two periods before its time; the server's cycle puts it at the frame of its time.

#include <jack/midiport.h>

#include <algorithm>

#include "host/jack/jack_client.h"
#include "host/midi/jack_timed_midi.h"
#include "host/midi/midi_clock_port.h"
#include "host/realtime/timed_bytes_ring.h"

namespace host {
namespace {

constexpr std::size_t kRingBytes = 4096;

class JackMidiClockPort : public MidiClockPort, private JackPortUser {
 public:
  ~JackMidiClockPort() override {
    if (port_ != nullptr) client_->removePort(port_);
  }

  bool open(std::string& error) {
    client_ = JackClient::open(error);
    if (!client_) return false;
    port_ = client_->addPort("clock_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, *this, error);
    return port_ != nullptr;
  }

  bool write(const TimedMidiMessage& message) override {
    ring_.push(message.at, message.bytes, message.count);  // full: the server has stopped taking
    return true;
  }

  std::int64_t handOverAhead() const override {
    const std::int64_t rate = std::max<jack_nframes_t>(client_->sampleRate(), 1);
    return 2 * std::int64_t{client_->bufferSize()} * 1'000'000'000 / rate;
  }

 private:
  // JACK's real-time thread: what falls in this cycle, each at its frame.
  void processCycle(const JackCycle& cycle) override { writeDueMidiEvents(port_, cycle, ring_); }

  std::shared_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  TimedBytesRing ring_{kRingBytes};  // hand-off to JACK's thread
};

}  // namespace

std::unique_ptr<MidiClockPort> openJackMidiClockPort(std::string& error) {
  auto port = std::make_unique<JackMidiClockPort>();
  if (!port->open(error)) return nullptr;
  return port;
}

}  // namespace host
