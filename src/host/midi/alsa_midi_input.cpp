#include "host/midi/alsa_midi_input.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "host/midi/alsa_sequencer_port.h"
#include "host/midi/midi_input_thread.h"

namespace host {
namespace {

// The output's client is "KLOPF": a name of its own ("KLOPF in") keeps `aconnect KIT 'KLOPF in:0'`
// plain when both run.
constexpr std::size_t kLongestMessage = 1024;  // a longer System Exclusive is not decoded (nothing needs it)
// Events taken per wake-up, far more than a kit sends at once: a flood cannot keep the thread
// from its stop.
constexpr int kEventsPerRead = 64;

class AlsaMidiInput : public MidiInput {
 public:
  AlsaMidiInput(AlsaSequencerPort port, MidiBytesHandler handler)
      : port_(std::move(port)), handler_(std::move(handler)) {}
  ~AlsaMidiInput() override { thread_.reset(); }  // no read runs on the port once it closes

  bool start(std::string& error) {
    const int count = snd_seq_poll_descriptors_count(port_.sequencer.get(), POLLIN);
    std::vector<pollfd> descriptors(static_cast<std::size_t>(std::max(count, 0)));
    snd_seq_poll_descriptors(port_.sequencer.get(), descriptors.data(), static_cast<unsigned>(descriptors.size()),
                             POLLIN);
    thread_ = MidiInputThread::start(std::move(descriptors),
                                     [this](std::int64_t arrival) { return readReady(arrival); }, error);
    return thread_ != nullptr;
  }

 private:
  MidiInputThread::ReadResult readReady(std::int64_t arrivalNanos) {
    std::array<unsigned char, kLongestMessage> bytes{};
    for (int taken = 0; taken < kEventsPerRead; ++taken) {
      snd_seq_event_t* event = nullptr;
      const int got = snd_seq_event_input(port_.sequencer.get(), &event);
      if (got == -EAGAIN) return MidiInputThread::ReadResult::Drained;
      if (got == -ENOSPC) continue;  // the sequencer's buffer overran: what was lost is lost
      if (got < 0) {
        std::fprintf(stderr, "klopf: MIDI input from the ALSA sequencer: %s; no longer read\n", snd_strerror(got));
        return MidiInputThread::ReadResult::Ended;
      }
      if (event == nullptr) continue;
      snd_midi_event_reset_decode(port_.coder.get());
      const long length = snd_midi_event_decode(port_.coder.get(), bytes.data(), static_cast<long>(bytes.size()), event);
      if (length > 0) handler_(bytes.data(), static_cast<std::size_t>(length), arrivalNanos);
    }
    // More may wait in the library's buffer, which wakes no poll(): read again after the pause.
    return MidiInputThread::ReadResult::Flooded;
  }

  AlsaSequencerPort port_;
  MidiBytesHandler handler_;
  std::unique_ptr<MidiInputThread> thread_;
};

}  // namespace

std::unique_ptr<MidiInput> makeAlsaMidiInput(const std::string& source, MidiBytesHandler handler,
                                             std::string& error, const char* name) {
  auto port = openAlsaSequencerPort(AlsaPortDirection::Input, name, source, kLongestMessage, error);
  if (!port) return nullptr;
  auto input = std::make_unique<AlsaMidiInput>(std::move(*port), std::move(handler));
  if (!input->start(error)) return nullptr;
  return input;
}

}  // namespace host
