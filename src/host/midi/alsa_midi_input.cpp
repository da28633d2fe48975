#include "host/midi/alsa_midi_input.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <stdexcept>

namespace host {
namespace {

// The output's client is "KLOPF": a name of its own ("KLOPF in") keeps `aconnect KIT 'KLOPF in:0'`
// plain when both run.
constexpr std::size_t kLongestMessage = 1024;  // a longer System Exclusive is not decoded (nothing needs it)

void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct AlsaMidiInput::Sequencer {
  snd_seq_t* seq = nullptr;
  snd_midi_event_t* decoder = nullptr;
  int port = -1;
  ~Sequencer() {
    if (decoder != nullptr) snd_midi_event_free(decoder);
    if (seq != nullptr) snd_seq_close(seq);
  }
};

AlsaMidiInput::AlsaMidiInput(const std::string& source, MidiBytesHandler handler, const char* name)
    : handler_(std::move(handler)) {
  snd_lib_error_set_handler(quietAlsaErrors);
  auto s = std::make_unique<Sequencer>();
  if (snd_seq_open(&s->seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    s->seq = nullptr;
    throw std::runtime_error("no ALSA sequencer");
  }
  snd_seq_set_client_name(s->seq, name);
  s->port = snd_seq_create_simple_port(s->seq, name, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (s->port < 0) throw std::runtime_error("cannot create an ALSA sequencer port");
  if (!source.empty()) {
    snd_seq_addr_t address{};
    if (snd_seq_parse_address(s->seq, &address, source.c_str()) < 0 ||
        snd_seq_connect_from(s->seq, s->port, address.client, address.port) < 0) {
      throw std::runtime_error("cannot connect from ALSA sequencer port " + source);
    }
  }
  if (snd_midi_event_new(kLongestMessage, &s->decoder) < 0) throw std::runtime_error("no ALSA MIDI decoder");
  snd_midi_event_no_status(s->decoder, 1);  // every message with its own status byte

  const int count = snd_seq_poll_descriptors_count(s->seq, POLLIN);
  std::vector<pollfd> descriptors(static_cast<std::size_t>(std::max(count, 0)));
  snd_seq_poll_descriptors(s->seq, descriptors.data(), static_cast<unsigned>(descriptors.size()), POLLIN);
  sequencer_ = std::move(s);
  thread_ = std::make_unique<MidiInputThread>(std::move(descriptors),
                                              [this](std::int64_t arrival) { return readReady(arrival); });
}

AlsaMidiInput::~AlsaMidiInput() { thread_.reset(); }

bool AlsaMidiInput::readReady(std::int64_t arrivalNanos) {
  std::array<unsigned char, kLongestMessage> bytes{};
  for (;;) {
    snd_seq_event_t* event = nullptr;
    const int got = snd_seq_event_input(sequencer_->seq, &event);
    if (got == -EAGAIN) return true;
    if (got == -ENOSPC) continue;  // the sequencer's buffer overran: what was lost is lost
    if (got < 0) {
      std::fprintf(stderr, "klopf: MIDI input from the ALSA sequencer: %s; no longer read\n", snd_strerror(got));
      return false;
    }
    if (event == nullptr) continue;
    snd_midi_event_reset_decode(sequencer_->decoder);
    const long length = snd_midi_event_decode(sequencer_->decoder, bytes.data(), static_cast<long>(bytes.size()), event);
    if (length > 0) handler_(bytes.data(), static_cast<std::size_t>(length), arrivalNanos);
  }
}

}  // namespace host
