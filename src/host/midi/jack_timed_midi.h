#pragma once
// A JACK MIDI output's share of a cycle: the messages of its ring that fall in the cycle go
// into the port's buffer at the frames of their times; one that is late goes out at the
// cycle's start, none before the one it followed, and what the buffer cannot take waits for
// the next cycle. On JACK's real-time thread: no lock, no allocation.

#include <jack/jack.h>

#include "host/jack/jack_client.h"
#include "host/realtime/timed_bytes_ring.h"

namespace host {

void writeDueMidiEvents(jack_port_t* port, const JackCycle& cycle, TimedBytesRing& ring);

}  // namespace host
