// The choice among the MIDI inputs.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/midi/alsa_midi_input.h"
#include "host/midi/jack_midi_input.h"
#include "host/midi/midi_input.h"
#include "host/midi/raw_midi_input.h"

namespace host {
namespace {

constexpr const char* kSettingName = "KLOPF_MIDI_IN";

std::unique_ptr<MidiInput> openMidiInput(const std::string& setting, MidiBytesHandler handler,
                                         const MidiInputNames& names) {
  if (setting == "alsa") return std::make_unique<AlsaMidiInput>("", std::move(handler), names.alsaPort);
  if (setting.rfind("alsa:", 0) == 0) {
    return std::make_unique<AlsaMidiInput>(setting.substr(5), std::move(handler), names.alsaPort);
  }
  if (setting == "jack") {
    std::string error;
    auto input = makeJackMidiInput(std::move(handler), error, names.jackPort);
    if (!input) throw std::runtime_error(error);
    return input;
  }
  return std::make_unique<RawMidiInput>(setting, std::move(handler));
}

}  // namespace

std::unique_ptr<MidiInput> makeMidiInput(const std::string& setting, MidiBytesHandler handler,
                                         const MidiInputNames& names) {
  if (setting.empty() || setting == "none") return nullptr;
  try {
    return openMidiInput(setting, std::move(handler), names);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "klopf: MIDI input %s=\"%s\" cannot be opened (%s); going on without it\n", names.setting,
                 setting.c_str(), e.what());
  }
  return nullptr;
}

std::string midiInputSetting() {
  const char* setting = std::getenv(kSettingName);
  return setting != nullptr ? setting : "";
}

}  // namespace host
