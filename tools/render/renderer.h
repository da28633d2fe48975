#pragma once
// Rendering a bar or a song through the program itself on an emulated PC in virtual time: the
// program's start settings, bar file, bar player (PlayNextStep, PlayStep), voice dispatch and
// sound mode devices play it; the mix from the first step on goes to the WAV file, and the
// voices that PlayVoice sounds to the MIDI file.

#include <cstdint>
#include <string>

#include "render_options.h"

struct RenderSummary {
  std::uint64_t steps = 0;   // steps played, count-in included
  double seconds = 0;        // length of the audio
  std::uint32_t seed = 0;    // the seed of the rolls
  std::int16_t mode = 0;     // the sound mode that played
  std::string what;          // "bar 014 of config.tkt", "song x.sng"
};

// Throws RenderError; a failure inside the program's playback ends the process (FailRender).
RenderSummary Render(const RenderOptions& options);
