/*
 * Puts a sink's counts into one line of text, appended piece by piece in a fixed order, and prints
 * it to stderr when the sink closes.
 */
#include "host/audio/sink_health.h"

#include <cstdio>

namespace host {
namespace {

// For example, 256 frames at a rate of 48000 give 1000 * 256 / 48000, shown as 5.3 ms; a rate of 0
// shows 0.0 instead of dividing by it.
std::string frames(std::uint64_t count, int rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%llu frames (%.1f ms)", static_cast<unsigned long long>(count),
                rate > 0 ? 1000.0 * static_cast<double>(count) / rate : 0.0);
  return text;
}

std::string count(std::uint64_t value, const char* what) { return std::to_string(value) + " " + what; }

}  // namespace

std::string healthLine(const SinkHealth& health, const char* when) {
  std::string line = "klopf: audio: " + health.sink + " " + when + ": latency asked ";
  line += health.askedFrames ? frames(*health.askedFrames, health.rate) : "the server's";
  line += ", granted " + frames(health.grantedFrames, health.rate) + "; ";
  // A count of 0 is still a known count and prints as "0 underflows"; only an empty optional gives
  // "underflows unknown".
  line += health.dropouts ? count(*health.dropouts, health.dropoutName) : std::string(health.dropoutName) + " unknown";
  line += ", " + count(health.lateRefills, "late refills") + ", " + count(health.shortMixes, "short mixes") + ", " +
          count(health.rests, "rests") + ", " + count(health.serverLosses, "server losses") + ", " +
          count(health.reconnects, "reconnects");
  if (health.awayAtEnd) line += "; no sound since the server was lost";
  return line;
}

void writeClosingLine(const SinkHealth& health) { std::fprintf(stderr, "%s\n", healthLine(health, "closed").c_str()); }

}  // namespace host
