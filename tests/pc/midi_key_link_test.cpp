// MIDI note-ons as keys: what a stream types, and that the key's interrupt is requested at the
// moment the note arrived, not when the link got round to it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "devices/device_access.h"
#include "support/quiet_machine.h"
#include "host/realtime/monotonic_clock.h"
#include "pc/midi_key_link.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint16_t kBassKey = 0x4300;
constexpr std::uint16_t kSnareKey = 0x4400;

pc::MidiNoteKeys Keys() {
  // Notes left at zero type nothing, as the cases with notes 42 and 35 show.
  pc::MidiNoteKeys keys{};
  keys[36] = kBassKey;
  keys[38] = kSnareKey;
  return keys;
}

class MidiKeyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link is given arrival times of the host's monotonic clock, so the machine has to run on
    // real time for them to map to its own.
    testing_support::UseQuietMachine(pc::ClockMode::Real);
  }
  void TearDown() override { devices::UseMachine(nullptr); }
};

TEST_F(MidiKeyLinkTest, TheNoteOnsOfTheTableAreTypedAndNothingElse) {
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<std::uint16_t> keys;
  };
  // Running status decides several rows: real-time bytes leave it and a half-read note intact, a
  // System Exclusive ends it, so the 38, 100 after 0xF7 type nothing, and a new status byte
  // discards a note still lacking its velocity.
  const Case cases[] = {
      {"a note-on on channel 10", {0x99, 36, 100}, {kBassKey}},
      {"on any channel", {0x90, 38, 1, 0x9F, 36, 127}, {kSnareKey, kBassKey}},
      {"running status", {0x99, 36, 100, 38, 90}, {kBassKey, kSnareKey}},
      {"a note whose key is still unread merges into it", {0x99, 36, 100, 38, 90, 36, 80}, {kSnareKey, kBassKey}},
      {"velocity 0 is a note-off", {0x99, 36, 0, 38, 0}, {}},
      {"note-offs, pressure, controllers", {0x89, 36, 64, 0xA9, 36, 64, 0xB9, 36, 64, 0xC9, 36, 0xD9, 36}, {}},
      {"a note the table does not name", {0x99, 42, 100, 0x99, 35, 100}, {}},
      {"real-time bytes inside a note-on", {0x99, 0xF8, 36, 0xFE, 100, 0xFA}, {kBassKey}},
      {"a System Exclusive between notes", {0x99, 36, 100, 0xF0, 36, 100, 0xF7, 38, 100}, {kBassKey}},
      {"a note-on cut short by another", {0x99, 36, 0x99, 38, 100}, {kSnareKey}},
      {"data without a status", {36, 100, 38, 100}, {}},
  };
  for (const Case& c : cases) {
    pc::Machine& machine = devices::TheMachine();
    // A new link for each case, so that no running status carries over into the row of data
    // without a status. The machine is shared, which is why the loop below empties its keyboard.
    pc::MidiKeyLink link(machine, Keys());
    link.bytesArrived(c.stream.data(), c.stream.size(), host::monotonicNanos());
    std::vector<std::uint16_t> typed;
    while (auto key = machine.find<pc::Keyboard>()->pop()) typed.push_back(*key);
    EXPECT_EQ(typed, c.keys) << c.what;
  }
}

TEST_F(MidiKeyLinkTest, TheKeysInterruptIsRequestedAtTheNotesArrival) {
  pc::Machine& machine = devices::TheMachine();
  pc::MidiKeyLink link(machine, Keys());
  // Taken before the sleep, so that the arrival and the link's handling of it lie at least 5 ms
  // apart.
  const std::int64_t arrival = host::monotonicNanos();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the link comes to it late
  DisableInterrupts();  // nobody takes the request meanwhile
  std::thread input([&] {
    const Bytes hit = {0x99, 36, 100};
    link.bytesArrived(hit.data(), hit.size(), arrival);
  });
  // The request must have been made before the controller is asked for it.
  input.join();
  std::optional<pc::EmuTime> requestedAt;
  {
    auto guard = machine.lock();
    requestedAt = machine.pic().deliverableRequestTime();
  }
  // Only after the time is copied, since delivery would take the request away, and before the
  // ASSERT, which would leave the test with interrupts still disabled.
  EnableInterrupts();
  ASSERT_TRUE(requestedAt.has_value());
  EXPECT_EQ(*requestedAt, machine.atHostTime(arrival));
  // The sleep gives 5 ms and the bound asks for 4; a request stamped when the link handled the
  // bytes would normally be too recent to pass.
  EXPECT_LT(*requestedAt, machine.now() - 4 * pc::kNanosPerMs);
}

}  // namespace
