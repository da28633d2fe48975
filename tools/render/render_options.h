#pragma once
// The command line of klopf-render: what to render (a bar of the bar file or a song), how it
// plays, and where it goes. A bad option is one line of text and exit code 2.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// A failure of the render that ends it with exit code 2 and one line on stderr.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RenderOptions {
  std::string barFile;  // empty: klopf.ini's Config=, else config.tkt
  std::string bar = "014";
  std::string song;  // a song file instead of a bar
  int bars = 8;
  double tempo = 80;
  int repetitions = 4;
  std::int16_t mode = 0;  // 0: klopf.ini's Sound=
  bool db = false;
  bool simultaneous = false;
  int humanError = 0;
  bool countIn = false;
  int accentBeat = 0;  // 0: no accents
  int accentCycle = 16;
  // The practice settings: the click every N steps, swing, the tempo trainer, gap bars.
  int clickEvery = 0;  // 0: no click
  int swing = 50;      // percent of a pair for its first step; 50 is straight
  bool trainer = false;
  int trainerStart = 80, trainerEnd = 120, trainerStep = 2, trainerEveryBars = 4;
  int gapPlayBars = 0, gapSilentBars = 0;  // 0: no gap bars
  std::optional<std::uint32_t> seed;
  std::string midiPath;  // empty: no MIDI file
  bool clock = false;    // the MIDI file holds the clock and transport of a MIDI clock master
  std::string wavPath;
  bool help = false;
  bool version = false;
};

// Throws RenderError naming the option at fault.
RenderOptions ParseRenderOptions(int argc, const char* const* argv);

extern const char* const kRenderUsage;
