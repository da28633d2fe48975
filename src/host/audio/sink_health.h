#pragma once
// What a device sink says of its health in klopf.log, in one shape for every sink: the latency
// it asked and was granted, then its counts, so a user reads every sink's line the same way:
//
//   klopf: audio: PulseAudio closed: latency asked 256 frames (5.3 ms), granted 256 frames
//   (5.3 ms); 0 underflows, 0 late refills, 0 short mixes, 2 rests, 0 server losses, 0 reconnects
//
// (one line). Dropouts are the device's own count (underflows, xruns), or "unknown" where the
// device does not tell; late refills are requests of the device that its feeder had not
// answered in time; short mixes are pulls the mix could not fill; rests are pauses after
// unchanging output; a server loss is a server that went away, a reconnect one that came back.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct SinkHealth {
  std::string sink;                          // "PulseAudio", "JACK", "SDL"
  int rate = 0;                              // the device's sample rate, for the milliseconds
  std::optional<std::uint64_t> askedFrames;  // none: the server chose
  std::uint64_t grantedFrames = 0;
  const char* dropoutName = "underflows";    // what the device calls its dropouts
  std::optional<std::uint64_t> dropouts;     // none: the device does not tell
  std::uint64_t lateRefills = 0;
  std::uint64_t shortMixes = 0;
  std::uint64_t rests = 0;
  std::uint64_t serverLosses = 0;
  std::uint64_t reconnects = 0;
  bool awayAtEnd = false;                    // the last loss did not come back
};

// "klopf: audio: SINK WHEN: ..." without the line's end; `when` is "closed" or "so far".
std::string healthLine(const SinkHealth& health, const char* when);
// The sink's closing line on stderr (klopf.log while the display runs).
void writeClosingLine(const SinkHealth& health);

}  // namespace host
