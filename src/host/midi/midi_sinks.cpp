// The choice among the MIDI sinks, and the sink that drops everything.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/midi/alsa_midi_sink.h"
#include "host/midi/fluid_synth_sink.h"
#include "host/midi/jack_midi_sink.h"
#include "host/midi/midi_file_sink.h"
#include "host/midi/midi_sink.h"

namespace host {
namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class NullMidiSink : public MidiSink {
 public:
  void send(const MidiMessage&, std::int64_t) override {}
};

}  // namespace

MidiSinkChoice MidiSinkChoice::fromEnvironment() {
  MidiSinkChoice choice;
  if (const char* spec = std::getenv("KLOPF_MIDI"); spec != nullptr && *spec != '\0') choice.spec = spec;
  if (const char* font = std::getenv("KLOPF_SOUNDFONT"); font != nullptr) choice.soundFont = font;
  return choice;
}

std::unique_ptr<MidiSink> makeMidiSink(const MidiSinkChoice& choice, Mixer& mixer) {
  const std::string& spec = choice.spec;
  try {
    if (spec == "synth") {
      return std::make_unique<FluidSynthSink>(choice.soundFont.empty() ? kDefaultSoundFont : choice.soundFont,
                                              mixer);
    }
    if (spec == "alsa") return std::make_unique<AlsaMidiSink>("");
    if (spec.rfind("alsa:", 0) == 0) return std::make_unique<AlsaMidiSink>(spec.substr(5));
    if (spec == "jack") return makeJackMidiSink();
    if (spec.rfind("file:", 0) == 0 && spec.size() > 5) return std::make_unique<MidiFileSink>(spec.substr(5));
    if (spec != "none") std::fprintf(stderr, "klopf: unknown KLOPF_MIDI \"%s\", MIDI output off\n", spec.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "klopf: %s, MIDI output off\n", e.what());
  }
  return std::make_unique<NullMidiSink>();
}

}  // namespace host
