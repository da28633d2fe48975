#pragma once
// For a thread whose wake-ups carry time (an interrupt delivered, a MIDI byte stamped): asks
// the kernel for no timer slack and, where the user may have one, a real-time priority.
// Without either it still works, with more jitter.

namespace host {

void tuneThreadForTimeliness();

}  // namespace host
