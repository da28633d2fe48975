#pragma once
// How an emulated PC is put together on this host: which clock drives it, where its sound
// goes, whether its port accesses are traced.

#include <string>

#include "host/audio/audio_sink.h"

namespace pc {

enum class ClockMode {
  Real,     // follows the host's monotonic clock; a host thread delivers the interrupts
  Virtual,  // advances only when the program waits: exact, deterministic, faster than real time
};

struct MachineConfig {
  ClockMode clock = ClockMode::Real;
  std::string audio = "auto";  // KLOPF_AUDIO: "auto", "pulse", "jack", "sdl", "wav:PATH" or "null"
  std::string tracePath;      // KLOPF_TRACE: empty for no trace
  // Told when the audio sink cannot be opened or written; the program's own line by default.
  host::AudioFailureReport reportAudioFailure = host::reportAudioFailureOnStderr;

  // KLOPF_AUDIO, KLOPF_TRACE and KLOPF_CLOCK ("real" or "virtual").
  static MachineConfig fromEnvironment();
};

}  // namespace pc
