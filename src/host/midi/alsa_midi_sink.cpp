#include "host/midi/alsa_midi_sink.h"

#include <alsa/asoundlib.h>

#include <memory>
#include <stdexcept>

namespace host {
namespace {

constexpr const char* kName = "KLOPF";

// ALSA's library prints its own complaints to stderr; this sink reports failures itself.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct AlsaMidiSink::Sequencer {
  snd_seq_t* seq = nullptr;
  snd_midi_event_t* encoder = nullptr;
  int port = -1;
  ~Sequencer() {
    if (encoder != nullptr) snd_midi_event_free(encoder);
    if (seq != nullptr) snd_seq_close(seq);
  }
};

AlsaMidiSink::AlsaMidiSink(const std::string& target) {
  snd_lib_error_set_handler(quietAlsaErrors);
  auto s = std::make_unique<Sequencer>();
  if (snd_seq_open(&s->seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
    s->seq = nullptr;
    throw std::runtime_error("no ALSA sequencer");
  }
  snd_seq_set_client_name(s->seq, kName);
  s->port = snd_seq_create_simple_port(s->seq, kName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (s->port < 0) throw std::runtime_error("cannot create an ALSA sequencer port");
  if (!target.empty()) {
    snd_seq_addr_t address{};
    if (snd_seq_parse_address(s->seq, &address, target.c_str()) < 0 ||
        snd_seq_connect_to(s->seq, s->port, address.client, address.port) < 0) {
      throw std::runtime_error("cannot connect to ALSA sequencer port " + target);
    }
  }
  if (snd_midi_event_new(256, &s->encoder) < 0) throw std::runtime_error("no ALSA MIDI encoder");
  snd_midi_event_no_status(s->encoder, 1);  // every event with its own status byte
  sequencer_ = std::move(s);
}

AlsaMidiSink::~AlsaMidiSink() = default;

void AlsaMidiSink::send(const MidiMessage& message, std::int64_t) {
  snd_seq_event_t event;
  snd_midi_event_reset_encode(sequencer_->encoder);
  snd_seq_ev_clear(&event);
  const long used = snd_midi_event_encode(sequencer_->encoder, message.bytes.data(),
                                          static_cast<long>(message.bytes.size()), &event);
  if (used <= 0 || event.type == SND_SEQ_EVENT_NONE) return;
  snd_seq_ev_set_source(&event, sequencer_->port);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_event_output_direct(sequencer_->seq, &event);
}

}  // namespace host
