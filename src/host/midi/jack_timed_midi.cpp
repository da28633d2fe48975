/*
 * Drains a ring of timed messages into one cycle's port buffer, looking at the front's time and
 * size first and then popping straight into the space JACK has reserved.
 */
#include "host/midi/jack_timed_midi.h"

#include <jack/midiport.h>

#include <algorithm>
#include <span>

namespace host {

void writeDueMidiEvents(jack_port_t* port, const JackCycle& cycle, TimedBytesRing& ring) {
  void* buffer = jack_port_get_buffer(port, cycle.frames);
  jack_midi_clear_buffer(buffer);
  std::int64_t earliest = 0;
  std::int64_t due = 0;
  std::size_t count = 0;
  while (ring.front(due, count)) {
    const std::int64_t frame = std::max(cycle.frameOfTime(due), earliest);
    if (frame >= cycle.frames) break;
    jack_midi_data_t* space = jack_midi_event_reserve(buffer, static_cast<jack_nframes_t>(frame), count);
    if (space == nullptr) break;  // the cycle's buffer is full: the rest in the next
    ring.pop(due, std::span<std::uint8_t>(space, count), count);
    // JACK refuses events out of frame order: after one at frame 100, one due at 90 goes to 100
    // too.
    earliest = frame;
  }
}

}  // namespace host
