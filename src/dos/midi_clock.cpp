/*
 * Keeps one outgoing and one incoming clock link, both built anew by each StartMidiClock. A posted
 * plan goes to the target set through SendMidiClockTo, else to the output link, else nowhere.
 * Incoming bytes reach the input link from an input it listens to itself or, when the drum pads
 * have the same setting, through ShareMidiInputBytes and a pointer guarded by a mutex.
 */
#include "dos/midi_clock.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "devices/device_access.h"
#include "host/midi/midi_clock_output.h"
#include "host/midi/midi_input.h"

namespace dos {
namespace {

constexpr host::MidiInputNames kClockInputNames{"KLOPF_MIDI_CLOCK_IN", "KLOPF clock in", "clock_in"};

struct ClockLinks {
  std::unique_ptr<pc::MidiClockOutLink> out;
  MidiClockTarget target;
  std::unique_ptr<pc::MidiClockInLink> in;
};

ClockLinks& links() {
  static ClockLinks clock;
  return clock;
}

// The pads' input thread reads the shared link under this lock; StopMidiClock takes it away.
std::mutex sharedInputMutex;
pc::MidiClockInLink* sharedInput = nullptr;

std::string clockInputSetting() {
  const char* setting = std::getenv(kClockInputNames.setting);
  return setting != nullptr ? setting : "";
}

void openOutput(pc::Machine& machine) {
  const std::string setting = host::midiClockOutputSetting();
  std::string error;
  auto output = host::openMidiClockOutput(setting, machine.isVirtual(), error);
  if (output) {
    links().out = std::make_unique<pc::MidiClockOutLink>(machine, std::move(output));
  } else if (!error.empty()) {
    // No output and an empty error text passes silently; only a reported error gets the line.
    std::fprintf(stderr, "klopf: MIDI clock output KLOPF_MIDI_CLOCK_OUT=\"%s\" cannot be opened (%s); going on without it\n",
                 setting.c_str(), error.c_str());
  }
}

void openInput(pc::Machine& machine, const MidiClockKeys& keys) {
  const std::string setting = clockInputSetting();
  if (setting.empty() || setting == "none") return;
  auto link = std::make_unique<pc::MidiClockInLink>(machine, keys);
  if (setting == host::midiInputSetting()) {
    std::lock_guard<std::mutex> lock(sharedInputMutex);
    // Moving the unique_ptr into links() below leaves the object where it is, so this address
    // stays valid.
    sharedInput = link.get();
  } else {
    pc::MidiClockInLink* reader = link.get();
    auto input = host::makeMidiInput(
        setting, [reader](const std::uint8_t* bytes, std::size_t count, std::int64_t at) { reader->bytesArrived(bytes, count, at); },
        kClockInputNames);
    // The new link is dropped here and links().in stays empty, so IncomingMidiClock gives nothing.
    if (!input) return;
    link->listenTo(std::move(input));
  }
  links().in = std::move(link);
}

}  // namespace

void StartMidiClock(const MidiClockKeys& keys) {
  StopMidiClock();
  // The machine first, so that the links, made later, are gone before the machine at exit.
  pc::Machine& machine = devices::TheMachine();
  openOutput(machine);
  openInput(machine, keys);
  static bool stopsAtExit = false;
  // links() was already built by the StopMidiClock call above, so at exit this handler runs before
  // that static is destroyed. A failed registration is tried again at the next start.
  if (!stopsAtExit) stopsAtExit = std::atexit(StopMidiClock) == 0;
}

void StopMidiClock() {
  {
    // ShareMidiInputBytes holds this lock for its whole call, so a delivery under way ends before
    // the link is destroyed below, and later ones find null.
    std::lock_guard<std::mutex> lock(sharedInputMutex);
    sharedInput = nullptr;
  }
  links().in.reset();
  links().out.reset();
}

// StopMidiClock leaves the target set, so it outlasts a restart.
void SendMidiClockTo(MidiClockTarget target) { links().target = std::move(target); }

bool MidiClockGoesOut() { return links().target || links().out; }

void PostMidiClock(const host::MidiClockPlan& plan) {
  if (links().target) {
    links().target(plan);
  } else if (links().out) {
    links().out->post(plan);
  }
}

std::optional<MidiClockMeasure> IncomingMidiClock() {
  if (!links().in) return std::nullopt;
  return links().in->measure();
}

std::int64_t MidiClockNow() { return devices::TheMachine().now(); }

void ShareMidiInputBytes(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos) {
  std::lock_guard<std::mutex> lock(sharedInputMutex);
  if (sharedInput != nullptr) sharedInput->bytesArrived(bytes, count, arrivalNanos);
}

}  // namespace dos
