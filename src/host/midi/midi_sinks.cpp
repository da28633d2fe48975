// The choice among the MIDI sinks, and the sink that drops everything.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/midi/alsa_midi_sink.h"
#include "host/midi/fluid_synth_sink.h"
#include "host/midi/jack_midi_sink.h"
#include "host/midi/midi_file_sink.h"
#include "host/midi/midi_sink.h"

namespace host {
namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Stands in when there is no other sink, so the caller of makeMidiSink() gets an object to send to
// and need not test for nullptr.
class NullMidiSink : public MidiSink {
 public:
  void send(const MidiMessage&, std::int64_t) override {}
};

// The sink the choice names; nullptr with the reason in `error` when it cannot be opened.
std::unique_ptr<MidiSink> openMidiSink(const MidiSinkChoice& choice, Mixer& mixer, std::string& error) {
  const std::string& spec = choice.spec;
  if (spec == "synth") {
    return makeFluidSynthSink(choice.soundFont.empty() ? kDefaultSoundFont : choice.soundFont, mixer, error);
  }
  if (spec == "alsa") return makeAlsaMidiSink("", error);
  if (spec.rfind("alsa:", 0) == 0) return makeAlsaMidiSink(spec.substr(5), error);
  if (spec == "jack") return makeJackMidiSink(error);
  // "file:/tmp/a.mid" gives "/tmp/a.mid"; a bare "file:" has no path and falls through to the
  // unknown-setting error.
  if (spec.rfind("file:", 0) == 0 && spec.size() > 5) return makeMidiFileSink(spec.substr(5), error);
  // "none" leaves `error` empty, which is how makeMidiSink() tells a wanted silence from a
  // failure.
  if (spec != "none") error = "unknown KLOPF_MIDI \"" + spec + "\"";
  return nullptr;
}

}  // namespace

MidiSinkChoice MidiSinkChoice::fromEnvironment() {
  MidiSinkChoice choice;
  // A variable that is set but empty keeps "synth"; an empty sound font needs no such test, as
  // openMidiSink() turns it into the default.
  if (const char* spec = std::getenv("KLOPF_MIDI"); spec != nullptr && *spec != '\0') choice.spec = spec;
  if (const char* font = std::getenv("KLOPF_SOUNDFONT"); font != nullptr) choice.soundFont = font;
  return choice;
}

std::unique_ptr<MidiSink> makeMidiSink(const MidiSinkChoice& choice, Mixer& mixer) {
  std::string error;
  if (auto sink = openMidiSink(choice, mixer, error)) return sink;
  // Reports only a failure; both cases go on to the dropping sink.
  if (!error.empty()) std::fprintf(stderr, "klopf: %s, MIDI output off\n", error.c_str());
  return std::make_unique<NullMidiSink>();
}

}  // namespace host
