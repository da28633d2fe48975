// Every device sink's closing line has one shape.

#include <gtest/gtest.h>

#include "host/audio/sink_health.h"

namespace {

TEST(SinkHealthTest, EveryDeviceSinkSaysItsHealthInOneShape) {
  struct Case {
    host::SinkHealth health;
    const char* line;
  };
  // Sink, rate, asked, granted, dropouts' name and count, late refills, short mixes, rests,
  // server losses, reconnects, away at the end.
  const Case cases[] = {
      {{"PulseAudio", 48000, 384, 480, "underflows", 2, 3, 4, 5, 2, 2, false},
       "klopf: audio: PulseAudio closed: latency asked 384 frames (8.0 ms), granted 480 frames (10.0 ms); "
       "2 underflows, 3 late refills, 4 short mixes, 5 rests, 2 server losses, 2 reconnects"},
      {{"JACK", 44100, std::nullopt, 128, "xruns", 7, 0, 0, 0, 1, 0, true},
       "klopf: audio: JACK closed: latency asked the server's, granted 128 frames (2.9 ms); 7 xruns, 0 late refills, "
       "0 short mixes, 0 rests, 1 server losses, 0 reconnects; no sound since the server was lost"},
      {{"SDL", 48000, 256, 256, "underflows", std::nullopt, 1, 0, 0, 0, 0, false},
       "klopf: audio: SDL closed: latency asked 256 frames (5.3 ms), granted 256 frames (5.3 ms); underflows unknown, "
       "1 late refills, 0 short mixes, 0 rests, 0 server losses, 0 reconnects"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::healthLine(c.health, "closed"), c.line);
}

}  // namespace
