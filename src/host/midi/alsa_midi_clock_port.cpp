// The clock as ALSA sequencer events from a port "KLOPF clock" of a client of that name, for a
// DAW to connect to (aconnect 'KLOPF clock' DAW) or connected to CLIENT:PORT at once. Each
// message goes out as the sequencer's own event (clock, start, continue, stop, song position),
// directly, at the moment the sender hands it over.

#include <alsa/asoundlib.h>

#include <cstdio>

#include "host/midi/midi_clock_port.h"

namespace host {
namespace {

constexpr const char* kName = "KLOPF clock";

void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

snd_seq_event_type_t eventType(std::uint8_t status) {
  switch (status) {
    case MidiClockSchedule::kTimingClock: return SND_SEQ_EVENT_CLOCK;
    case MidiClockSchedule::kStart: return SND_SEQ_EVENT_START;
    case MidiClockSchedule::kContinue: return SND_SEQ_EVENT_CONTINUE;
    case MidiClockSchedule::kStop: return SND_SEQ_EVENT_STOP;
    case MidiClockSchedule::kSongPosition: return SND_SEQ_EVENT_SONGPOS;
    default: return SND_SEQ_EVENT_NONE;
  }
}

class AlsaMidiClockPort : public MidiClockPort {
 public:
  ~AlsaMidiClockPort() override {
    if (seq_ != nullptr) snd_seq_close(seq_);
  }

  bool open(const std::string& target, std::string& error) {
    snd_lib_error_set_handler(quietAlsaErrors);
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
      seq_ = nullptr;
      error = "no ALSA sequencer";
      return false;
    }
    snd_seq_set_client_name(seq_, kName);
    port_ = snd_seq_create_simple_port(seq_, kName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port_ < 0) {
      error = "cannot create an ALSA sequencer port";
      return false;
    }
    snd_seq_addr_t address{};
    if (!target.empty() && (snd_seq_parse_address(seq_, &address, target.c_str()) < 0 ||
                            snd_seq_connect_to(seq_, port_, address.client, address.port) < 0)) {
      error = "cannot connect to ALSA sequencer port " + target;
      return false;
    }
    return true;
  }

  bool write(const TimedMidiMessage& message) override {
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = eventType(message.bytes[0]);
    if (event.type == SND_SEQ_EVENT_NONE) return true;
    if (event.type == SND_SEQ_EVENT_SONGPOS) event.data.control.value = message.bytes[1] | (message.bytes[2] << 7);
    snd_seq_ev_set_source(&event, port_);
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    const int sent = snd_seq_event_output_direct(seq_, &event);
    if (sent >= 0 || sent == -EAGAIN) return true;
    std::fprintf(stderr, "klopf: MIDI clock output to the ALSA sequencer: %s; no more clock\n", snd_strerror(sent));
    return false;
  }

 private:
  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
};

}  // namespace

std::unique_ptr<MidiClockPort> openAlsaMidiClockPort(const std::string& target, std::string& error) {
  auto port = std::make_unique<AlsaMidiClockPort>();
  if (!port->open(target, error)) return nullptr;
  return port;
}

}  // namespace host
