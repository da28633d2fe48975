/*
 * Encodes each MIDI message as one ALSA sequencer event and hands it at once to the port's
 * subscribers, ignoring the message's time; the factory opens the port and moves it into the sink,
 * which owns it from then on.
 */
#include "host/midi/alsa_midi_sink.h"

#include "host/midi/alsa_sequencer_port.h"

namespace host {
namespace {

constexpr const char* kName = "KLOPF";
constexpr std::size_t kLongestMessage = 256;

class AlsaMidiSink : public MidiSink {
 public:
  explicit AlsaMidiSink(AlsaSequencerPort port) : port_(std::move(port)) {}

  void send(const MidiMessage& message, std::int64_t) override {
    snd_seq_event_t event;
    // Clears what an incomplete earlier message may have left in the encoder, so that its bytes
    // don't join this one's.
    snd_midi_event_reset_encode(port_.coder.get());
    snd_seq_ev_clear(&event);
    const long used = snd_midi_event_encode(port_.coder.get(), message.bytes.data(),
                                            static_cast<long>(message.bytes.size()), &event);
    if (used <= 0 || event.type == SND_SEQ_EVENT_NONE) return;
    snd_seq_ev_set_source(&event, port_.port);
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    snd_seq_event_output_direct(port_.sequencer.get(), &event);
  }

 private:
  AlsaSequencerPort port_;
};

}  // namespace

std::unique_ptr<MidiSink> makeAlsaMidiSink(const std::string& target, std::string& error) {
  auto port = openAlsaSequencerPort(AlsaPortDirection::Output, kName, target, kLongestMessage, error);
  if (!port) return nullptr;
  return std::make_unique<AlsaMidiSink>(std::move(*port));
}

}  // namespace host
