/*
 * Decides from the arguments alone whether the program runs or ends at once. Requested texts go to
 * out and the complaint about anything else goes to err, so a caller can redirect them separately
 * or pass string streams. The result is either an exit code or the value that means to carry on.
 */
#include "app/host_command_line.h"

#include <ostream>
#include <string_view>

namespace {

// The adjacent literals join into one text, so each line needs its own \n. Descriptions start
// after 19 characters, and continuation lines are indented by the same 19 spaces to keep the
// column.
constexpr std::string_view kUsage =
    "Usage: klopf\n"
    "KLOPF, the drum computer, in this terminal. It takes no arguments; what only a Linux host\n"
    "has is chosen by environment variables:\n"
    "\n"
    "  KLOPF_AUDIO      auto (default: the PulseAudio server, else a running JACK server,\n"
    "                   else SDL's audio device), pulse, jack, sdl, wav:PATH (a WAV file), null\n"
    "  KLOPF_MIDI       where the card's MIDI bytes go: synth (built-in General MIDI\n"
    "                   synthesizer, default), alsa or alsa:CLIENT:PORT, jack (a port\n"
    "                   midi_out of the JACK client klopf), file:PATH (a Standard MIDI\n"
    "                   File), none\n"
    "  KLOPF_MIDI_IN    drum pads, whose bass drum and snare notes play as F9 and F10: alsa\n"
    "                   (an ALSA sequencer input port \"KLOPF in\") or alsa:CLIENT:PORT,\n"
    "                   jack (a port midi_in of the JACK client klopf; jack_connect\n"
    "                   KIT:PORT klopf:midi_in), a raw MIDI device (/dev/snd/midiC1D0)\n"
    "                   or a named pipe; default off\n"
    "  KLOPF_SOUNDFONT  the sound font of the built-in synthesizer\n"
    "                   (default /usr/share/sounds/sf2/TimGM6mb.sf2)\n"
    "  BLASTER          the emulated Sound Blaster card, e.g. \"A220 I5 D1 H5 T6\" (port,\n"
    "                   interrupt, 8-bit and 16-bit DMA channel, type T1/T3/T2/T4/T5/T6);\n"
    "                   none for no card\n"
    "  KLOPF_PRINTER    where \"Taktliste drucken\" prints: a file (appended to; default\n"
    "                   LPT1.TXT in the program directory) or |COMMAND (e.g. \"|lp\")\n"
    "  KLOPF_TIMING     PATH: a CSV file that every hit timed while practising (F6) is\n"
    "                   added to: time_s,drum,bar,step,offset_ms,tempo,gap\n"
    "  KLOPF_TRACE      FILE: every port access, interrupt and DMA transfer, with its time\n"
    "  KLOPF_CLOCK      real (default) or virtual\n"
    "  KLOPF_DISPLAY    none keeps the terminal display off\n"
    "  KLOPF_COLORS     8, 16, 256 or truecolor: overrides the terminal's colour depth\n"
    "\n"
    "An installed klopf works in $XDG_DATA_HOME/klopf (default ~/.local/share/klopf): the\n"
    "shipped files are copied there, and the user's files (bars, songs, settings, samples\n"
    "of one's own, edited texts) are never overwritten.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int HandleHostCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // No exit code is negative here, so -1 cannot be mistaken for one. The test also covers an argc
  // of 0, where argv[1] must not be read.
  if (argc <= 1) return -1;
  const std::string_view argument = argv[1];
  // The option must be the sole argument and match exactly. "klopf --help x" therefore falls
  // through to the error line, which then names --help.
  if (argc == 2 && argument == "--help") {
    out << kUsage;
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    // KLOPF_VERSION is a macro that has to be defined when this file is compiled; being streamed
    // on its own, it need not be a string literal.
    out << "klopf " << KLOPF_VERSION << "\n";
    return 0;
  }
  // Names just the first argument, however many there are: "klopf -x y" reports -x.
  err << "klopf: takes no arguments (unknown: " << argument << "); see klopf --help\n";
  return 2;
}
