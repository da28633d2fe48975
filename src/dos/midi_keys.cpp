#include "dos/midi_keys.h"

#include <cstdlib>
#include <memory>

#include "devices/device_access.h"
#include "dos/midi_clock.h"

namespace dos {
namespace {

std::unique_ptr<pc::MidiKeyLink>& link() {
  static std::unique_ptr<pc::MidiKeyLink> midiKeys;
  return midiKeys;
}

}  // namespace

bool StartMidiKeys(const MidiNoteKeys& keys) {
  StopMidiKeys();
  const std::string setting = host::midiInputSetting();
  if (setting.empty()) return false;
  // The machine first, so that the link, made later, is gone before the machine at exit.
  pc::Machine& machine = devices::TheMachine();
  auto newLink = std::make_unique<pc::MidiKeyLink>(machine, keys);
  pc::MidiKeyLink* reader = newLink.get();
  auto input = host::makeMidiInput(setting, [reader](const std::uint8_t* bytes, std::size_t count, std::int64_t at) {
    reader->bytesArrived(bytes, count, at);
    ShareMidiInputBytes(bytes, count, at);  // a clock read from the same input
  });
  if (!input) return false;
  newLink->listenTo(std::move(input));
  link() = std::move(newLink);
  static bool stopsAtExit = false;
  if (!stopsAtExit) stopsAtExit = std::atexit(StopMidiKeys) == 0;
  return true;
}

void StopMidiKeys() { link().reset(); }

}  // namespace dos
