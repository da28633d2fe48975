/*
 * Describes the environment variables that configure the program on its host, as constant tables:
 * each variable has a name, a meaning, its possible values and a default. Nothing here reads the
 * environment. HostEnvironment hands out the table, and ChoiceWord cuts the fixed leading word
 * from a value, whether that is a pattern from the table or a value a user has set.
 */
#include "app/host_environment.h"

#include <array>

namespace {

// Lower-case parts are typed as they stand, while capitals mark a place for the user's own text.
// ChoiceWord relies on this: both "wav:PATH" and "wav:/tmp/a.wav" give "wav:".
constexpr HostChoice kAudio[] = {
    {"auto", "PipeWire, else PulseAudio, else a running JACK server, else SDL"},
    {"pipewire", "a native stream of the PipeWire daemon"},
    {"pulse", "the PulseAudio server"},
    {"jack", "a running JACK server"},
    {"sdl", "SDL's audio device (ALSA without a server)"},
    {"wav:PATH", "a WAV file"},
    {"null", "nowhere"},
};
// "alsa" and "alsa:CLIENT:PORT" remain two choices, since ChoiceWord keeps the colon and gives
// "alsa" for one and "alsa:" for the other.
constexpr HostChoice kMidi[] = {
    {"synth", "the built-in General MIDI synthesizer"},
    {"alsa", "an ALSA sequencer port \"KLOPF\""},
    {"alsa:CLIENT:PORT", "that ALSA sequencer port"},
    {"jack", "a port midi_out of the JACK client klopf"},
    {"file:PATH", "a Standard MIDI File"},
    {"none", "nowhere"},
};
constexpr HostChoice kMidiIn[] = {
    {"alsa", "an ALSA sequencer input port \"KLOPF in\""},
    {"alsa:CLIENT:PORT", "that ALSA sequencer port"},
    {"jack", "a port midi_in of the JACK client klopf"},
    {"DEVICE", "a raw MIDI device (/dev/snd/midiC1D0) or a named pipe"},
    {"none", "off"},
};
constexpr HostChoice kSoundFont[] = {
    {"FILE", "a sound font (.sf2)"},
};
constexpr HostChoice kBlaster[] = {
    {"A220 I5 D1 H5 T6", "port, interrupt, 8-bit and 16-bit DMA channel, type (T1 DSP 1.05, T3 2.01, T2, T4 and T5 3.02, T6 4.05)"},
    {"none", "no card"},
};
constexpr HostChoice kPrinter[] = {
    {"FILE", "a file, appended to"},
    {"|COMMAND", "a command that takes the print, e.g. \"|lp\""},
};
constexpr HostChoice kTiming[] = {
    {"FILE", "a CSV file that every hit timed while practising (F6) is added to"},
};
constexpr HostChoice kTrace[] = {
    {"FILE", "every port access, interrupt and DMA transfer, with its time"},
};
constexpr HostChoice kClock[] = {
    {"real", "the host's clock"},
    {"virtual", "time passes only while the program waits (for tests)"},
};
constexpr HostChoice kDisplay[] = {
    {"none", "off"},
};
constexpr HostChoice kColors[] = {
    {"8", "8 colours"},
    {"16", "16 colours"},
    {"256", "256 colours"},
    {"truecolor", "24-bit colour"},
};

// The count must follow the rows: one row too many does not compile, but one too few compiles and
// leaves a blank entry at the end.
constexpr std::array<HostVariable, 11> kVariables = {{
    {"KLOPF_AUDIO", "where the sound goes", kAudio, "auto"},
    {"KLOPF_MIDI", "where the card's MIDI bytes go", kMidi, "synth"},
    {"KLOPF_MIDI_IN", "drum pads, whose bass drum and snare notes play as F9 and F10; off unless set", kMidiIn, ""},
    {"KLOPF_SOUNDFONT", "the sound font of the built-in synthesizer", kSoundFont, "/usr/share/sounds/sf2/TimGM6mb.sf2"},
    {"BLASTER", "the emulated Sound Blaster card", kBlaster, "A220 I5 D1 H5 T6"},
    {"KLOPF_PRINTER", "where \"Taktliste drucken\" prints", kPrinter, "LPT1.TXT"},
    {"KLOPF_TIMING", "the timed hits: time_s,drum,bar,step,offset_ms,tempo,gap; none unless set", kTiming, ""},
    {"KLOPF_TRACE", "a trace of the emulated PC; none unless set", kTrace, ""},
    {"KLOPF_CLOCK", "the emulated PC's clock", kClock, "real"},
    {"KLOPF_DISPLAY", "the display in the terminal; on when input and output are a terminal", kDisplay, ""},
    {"KLOPF_COLORS", "the colour depth, where the terminal reports a wrong one", kColors, ""},
}};

// Capitals are left out on purpose of the table's spelling: placeholders such as DEVICE or FILE
// then have no leading word at all.
bool IsWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const HostVariable> HostEnvironment() { return kVariables; }

// The result is a view into the caller's characters and must not outlive them. A value that starts
// with another character, such as "/dev/snd/midiC1D0" or "|lp", gives an empty view.
std::string_view ChoiceWord(std::string_view value) {
  std::size_t end = 0;
  while (end < value.size() && IsWordCharacter(value[end])) ++end;
  // Takes one colon, and only after a word: "alsa:128:0" gives "alsa:" and ":x" gives nothing. The
  // size test comes before the access because the word may fill the whole value, as in
  // "truecolor".
  if (end > 0 && end < value.size() && value[end] == ':') ++end;
  return value.substr(0, end);
}
