#include "host/midi/jack_midi_input.h"

#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "host/jack/jack_client.h"
#include "host/realtime/thread_wake.h"
#include "host/realtime/timed_bytes_ring.h"

namespace host {
namespace {

constexpr std::size_t kRingBytes = 65536;
constexpr auto kIdleWake = std::chrono::milliseconds(250);

// JACK's cycle puts each event with its time into a ring and wakes the reader thread, which
// hands the bytes on; so the handler never runs on the real-time thread.
class JackMidiInput : public MidiInput, private JackPortUser {
 public:
  explicit JackMidiInput(MidiBytesHandler handler) : handler_(std::move(handler)) {}

  bool open(std::string& error, const char* portName) {
    client_ = JackClient::open(error);
    if (!client_) return false;
    port_ = client_->addPort(portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, *this, error);
    if (port_ == nullptr) return false;
    try {
      reader_ = std::thread([this] { readLoop(); });
    } catch (const std::system_error& e) {
      error = std::string("cannot start the reading thread: ") + e.what();
      return false;
    }
    return true;
  }

  // JACK's cycle first, then the reader: neither runs once the ring and the wake-up go.
  ~JackMidiInput() override {
    if (port_ != nullptr) client_->removePort(port_);
    stopping_.store(true);
    wake_.notify();
    if (reader_.joinable()) reader_.join();
  }

 private:
  void processCycle(const JackCycle& cycle) override {
    void* buffer = jack_port_get_buffer(port_, cycle.frames);
    const jack_nframes_t events = jack_midi_get_event_count(buffer);
    bool any = false;
    for (jack_nframes_t i = 0; i < events; ++i) {
      jack_midi_event_t event{};
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      any |= ring_.push(cycle.timeOfFrame(event.time), event.buffer, event.size);  // full: dropped
    }
    if (any) wake_.notify();
  }

  void readLoop() {
    std::array<std::uint8_t, TimedBytesRing::kMaxMessage> bytes{};
    while (!stopping_.load()) {
      std::int64_t arrival = 0;
      std::size_t count = 0;
      while (ring_.pop(arrival, bytes, count)) handler_(bytes.data(), count, arrival);
      wake_.waitFor(kIdleWake);
    }
  }

  MidiBytesHandler handler_;
  std::shared_ptr<JackClient> client_;
  jack_port_t* port_ = nullptr;
  std::thread reader_;
  // Hand-off points between JACK's thread and the reader:
  TimedBytesRing ring_{kRingBytes};
  ThreadWake wake_;
  std::atomic<bool> stopping_{false};
};

}  // namespace

std::unique_ptr<MidiInput> makeJackMidiInput(MidiBytesHandler handler, std::string& error, const char* portName) {
  auto input = std::make_unique<JackMidiInput>(std::move(handler));
  if (!input->open(error, portName)) return nullptr;
  return input;
}

}  // namespace host
