#pragma once
// The MIDI clock out (KLOPF_MIDI_CLOCK_OUT), for a DAW or a drum machine that follows KLOPF:
//   alsa               an ALSA sequencer output port "KLOPF clock" for a DAW to connect to
//   alsa:CLIENT:PORT   the same, connected to that port at once
//   jack               a JACK MIDI port "clock_out" of the client "klopf"
//   PATH               a raw MIDI device (/dev/snd/midiC1D0) or a named pipe
//   none (default)     no clock
// Playback posts its plans (host/midi/midi_clock_schedule.h) with their times on the host's
// monotonic clock, from one thread, without ever waiting. A sender thread of the output's own
// sleeps until each message is due and hands it to the port then. Where nothing keeps time
// (virtual time, a test), the output is `immediate`: on the posting thread, the messages
// before each plan go out as the plan comes, a start's, resume's and stop's own with it, and the
// clocks of the last step when the output closes.

#include <cstdint>
#include <memory>
#include <string>

#include "host/midi/midi_clock_schedule.h"

namespace host {

class MidiClockOutput {
 public:
  virtual ~MidiClockOutput() = default;  // what is planned up to the last stop goes out first
  virtual void post(const MidiClockPlan& plan) = 0;
};

// nullptr with the reason in `error` when the setting's port cannot be opened; nullptr and no
// error for "none" and the empty setting.
std::unique_ptr<MidiClockOutput> openMidiClockOutput(const std::string& setting, bool immediate, std::string& error);

// KLOPF_MIDI_CLOCK_OUT, empty when it is not set.
std::string midiClockOutputSetting();

}  // namespace host
