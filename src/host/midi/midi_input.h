#pragma once
// Where MIDI bytes come in from a kit or keyboard (a drum pad played instead of F9 and F10).
// An input owns the device or port it reads and hands on every byte as it arrives, with the
// host's monotonic time of its arrival (not the time anybody looked at it), from a thread of
// its own. The bytes are the raw stream: status, data, running status, real-time bytes and
// System Exclusive in between, for the reader to parse.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

// `arrivalNanos`: the bytes' arrival on the host's monotonic clock (host::monotonicNanos()).
using MidiBytesHandler =
    std::function<void(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos)>;

class MidiInput {
 public:
  virtual ~MidiInput() = default;  // stops reading; no handler call runs after it returns
};

// What an input is called: the setting named in its one line when it cannot be opened, and the
// ports it makes for others to connect to (the ALSA sequencer client and its port, the JACK port).
struct MidiInputNames {
  const char* setting = "KLOPF_MIDI_IN";
  const char* alsaPort = "KLOPF in";
  const char* jackPort = "midi_in";
};

// The input a setting names (KLOPF_MIDI_IN):
//   alsa               an ALSA sequencer input port "KLOPF in" for a kit to be connected to
//   alsa:CLIENT:PORT   the same, connected from that port at once
//   PATH               a raw MIDI device (/dev/snd/midiC1D0) or a named pipe
// Empty or "none": no input, nullptr. A setting that cannot be opened says so in one line on
// stderr, naming it, and gives nullptr: the program runs without it.
std::unique_ptr<MidiInput> makeMidiInput(const std::string& setting, MidiBytesHandler handler,
                                         const MidiInputNames& names = {});

// KLOPF_MIDI_IN, empty when it is not set.
std::string midiInputSetting();

}  // namespace host
