// The choice among the MIDI inputs.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/midi/alsa_midi_input.h"
#include "host/midi/jack_midi_input.h"
#include "host/midi/midi_input.h"
#include "host/midi/raw_midi_input.h"

namespace host {
namespace {

constexpr const char* kSettingName = "KLOPF_MIDI_IN";

// Tries the reserved words first and takes whatever is left as a path, so a mistyped word is
// reported as a path that cannot be opened.
std::unique_ptr<MidiInput> openMidiInput(const std::string& setting, MidiBytesHandler handler,
                                         const MidiInputNames& names, std::string& error) {
  if (setting == "alsa") return makeAlsaMidiInput("", std::move(handler), error, names.alsaPort);
  // rfind from position 0 tests the start only; "alsa:20:0" passes on "20:0".
  if (setting.rfind("alsa:", 0) == 0) return makeAlsaMidiInput(setting.substr(5), std::move(handler), error, names.alsaPort);
  if (setting == "jack") return makeJackMidiInput(std::move(handler), error, names.jackPort);
  return makeRawMidiInput(setting, std::move(handler), error);
}

}  // namespace

std::unique_ptr<MidiInput> makeMidiInput(const std::string& setting, MidiBytesHandler handler,
                                         const MidiInputNames& names) {
  if (setting.empty() || setting == "none") return nullptr;
  std::string error;
  // The factories fill `error` when they give nullptr, and the line below prints it.
  auto input = openMidiInput(setting, std::move(handler), names, error);
  if (!input) {
    // Names the caller's setting, not kSettingName, because the names can be replaced.
    std::fprintf(stderr, "klopf: MIDI input %s=\"%s\" cannot be opened (%s); going on without it\n", names.setting,
                 setting.c_str(), error.c_str());
  }
  return input;
}

std::string midiInputSetting() {
  const char* setting = std::getenv(kSettingName);
  // A std::string must not be built from the null pointer that an unset variable gives.
  return setting != nullptr ? setting : "";
}

}  // namespace host
