/*
 * Sets up an ALSA sequencer client in a fixed order: sequencer, port, optional connection, coder.
 * Each step needs the handle or port number from the ones before it. The handles go into the
 * returned struct as soon as they exist, so an early return on failure closes whatever was already
 * open.
 */
#include "host/midi/alsa_sequencer_port.h"

#include "host/alsa/alsa_library_errors.h"

namespace host {

std::optional<AlsaSequencerPort> openAlsaSequencerPort(AlsaPortDirection direction, const char* name,
                                                       const std::string& peer, std::size_t coderBytes,
                                                       std::string& error) {
  const bool output = direction == AlsaPortDirection::Output;
  quietAlsaLibraryErrors();
  AlsaSequencerPort opened;
  snd_seq_t* sequencer = nullptr;
  // Output opens in blocking mode (0); input is non-blocking, so a read with nothing waiting
  // returns -EAGAIN instead of holding its thread.
  if (snd_seq_open(&sequencer, "default", output ? SND_SEQ_OPEN_OUTPUT : SND_SEQ_OPEN_INPUT,
                   output ? 0 : SND_SEQ_NONBLOCK) < 0) {
    error = "no ALSA sequencer";
    return std::nullopt;
  }
  opened.sequencer.reset(sequencer);
  snd_seq_set_client_name(sequencer, name);
  // Capabilities are named from the other client's side: it reads from our output and writes to
  // our input.
  const unsigned capabilities = output ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                       : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  opened.port = snd_seq_create_simple_port(sequencer, name, capabilities,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (opened.port < 0) {
    error = "cannot create an ALSA sequencer port";
    return std::nullopt;
  }
  // An empty peer leaves the port unconnected, which is no failure.
  if (!peer.empty()) {
    snd_seq_addr_t address{};
    const bool connected =
        snd_seq_parse_address(sequencer, &address, peer.c_str()) >= 0 &&
        (output ? snd_seq_connect_to(sequencer, opened.port, address.client, address.port)
                : snd_seq_connect_from(sequencer, opened.port, address.client, address.port)) >= 0;
    if (!connected) {
      error = std::string(output ? "cannot connect to" : "cannot connect from") + " ALSA sequencer port " + peer;
      return std::nullopt;
    }
  }
  snd_midi_event_t* coder = nullptr;
  if (snd_midi_event_new(coderBytes, &coder) < 0) {
    error = output ? "no ALSA MIDI encoder" : "no ALSA MIDI decoder";
    return std::nullopt;
  }
  opened.coder.reset(coder);
  snd_midi_event_no_status(coder, 1);  // every message with its own status byte
  return opened;
}

}  // namespace host
