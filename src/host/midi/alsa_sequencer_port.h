#pragma once
// What the ALSA sequencer's MIDI output and input share: a client with one port of the same
// name, connected at once to or from a given CLIENT:PORT, and the coder that turns MIDI bytes
// into the sequencer's events or back, every event with its own status byte.

#include <alsa/asoundlib.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace host {

struct AlsaSequencerPort {
  struct CloseSequencer {
    void operator()(snd_seq_t* sequencer) const { snd_seq_close(sequencer); }
  };
  struct FreeCoder {
    void operator()(snd_midi_event_t* coder) const { snd_midi_event_free(coder); }
  };
  std::unique_ptr<snd_seq_t, CloseSequencer> sequencer;
  std::unique_ptr<snd_midi_event_t, FreeCoder> coder;
  int port = -1;
};

enum class AlsaPortDirection { Output, Input };

// The client and port `name`: an output others may read from and that sends to `peer`, or an
// input others may write to and that takes from `peer` (no connection when it is empty); an
// input does not block. The coder holds messages up to `coderBytes`. Nothing, with the reason
// in `error`, when there is no sequencer or the port or the connection cannot be made.
std::optional<AlsaSequencerPort> openAlsaSequencerPort(AlsaPortDirection direction, const char* name,
                                                       const std::string& peer, std::size_t coderBytes,
                                                       std::string& error);

}  // namespace host
