#include "dos/midi_keys.h"

#include <cstdio>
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

bool StartMidiKeys(const MidiNoteKeys& keys, std::function<bool()> keysSound) {
  StopMidiKeys();
  const std::string setting = host::midiInputSetting();
  if (setting.empty()) return false;
  // The machine first, so that the link, made later, is gone before the machine at exit.
  pc::Machine& machine = devices::TheMachine();
  machine.find<pc::Keyboard>()->setStrikesSound(std::move(keysSound));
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

// One line for the hits not taken in time, only when there were any.
void StopMidiKeys() {
  const std::unique_ptr<pc::MidiKeyLink> stopped = std::move(link());
  if (!stopped) return;
  stopped->listenTo(nullptr);  // the input's thread ends first: no hit comes after the count
  const pc::StrikeTally tally = stopped->takeTally();
  const std::uint64_t lost = tally.merged + tally.dropped;
  if (lost == 0) return;
  std::fprintf(stderr,
               "klopf: MIDI input: %llu of %llu hits not taken in time (%llu merged into a later hit of their key, "
               "%llu dropped)\n",
               static_cast<unsigned long long>(lost), static_cast<unsigned long long>(tally.struck),
               static_cast<unsigned long long>(tally.merged), static_cast<unsigned long long>(tally.dropped));
}

}  // namespace dos
