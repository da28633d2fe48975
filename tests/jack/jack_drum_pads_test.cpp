// Drum pads through JACK: with KLOPF_MIDI_IN=jack the program's drum pads take the port
// klopf:midi_in of a server the test starts itself, and the note-ons that another client sends
// there arrive in the BIOS keyboard buffer as F9 and F10, waking a reader that waits for a key.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/drum_pads.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "support/quiet_machine.h"
#include "dos/bios_keyboard.h"
#include "jack_test_client.h"
#include "private_jack_server.h"
#include "tv/event.h"

namespace {

using testing_support::JackTestClient;
using testing_support::PrivateJackServer;
using Events = std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>>;

// The keys in the buffer until `count` came or a generous time passed, and any more that
// are there by then. A reader waits as the program's does: until the keyboard's interrupt or a tick.
std::vector<std::uint16_t> ReadKeys(std::size_t count) {
  std::vector<std::uint16_t> keys;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (dos::KeyWaiting()) {
      keys.push_back(dos::ReadKey());
    } else {
      WaitForInterrupt();
    }
  }
  while (dos::KeyWaiting()) keys.push_back(dos::ReadKey());
  return keys;
}

class JackDrumPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::UseQuietMachine(pc::ClockMode::Real);
    saved_ = StartSettings;
    StartSettings.MidiNoteBass = 45;
    StartSettings.MidiNoteSnare = 50;
    setenv("KLOPF_MIDI_IN", "jack", 1);
  }
  void TearDown() override {
    StopDrumPads();
    unsetenv("KLOPF_MIDI_IN");
    StartSettings = saved_;
    devices::UseMachine(nullptr);
  }

 private:
  decltype(StartSettings) saved_;
};

TEST_F(JackDrumPadsTest, NoteOnsAtKlopfMidiInAreTypedAsF9AndF10) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  StartDrumPads();
  JackTestClient kit(server.name());
  ASSERT_TRUE(kit.connect(kit.portName("midi_out"), "klopf:midi_in"));

  struct Case {
    const char* what;
    Events events;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"General MIDI bass drum and snare, a note-off and a hi-hat between them",
       {{0, {0x99, 36, 100}}, {20, {0x89, 36, 0}}, {40, {0x99, 42, 100}}, {60, {0x99, 38, 90}}},
       {kbF9, kbF10}},
      {"the settings' notes on another channel, clock and a note-on of velocity 0",
       {{0, {0xF8}}, {10, {0x90, 50, 64}}, {30, {0x90, 50, 0}}, {50, {0x90, 45, 127}}},
       {kbF10, kbF9}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kit.sendMidi(c.events)) << c.what;
    EXPECT_EQ(ReadKeys(c.keys.size()), c.keys) << c.what;
  }
}

}  // namespace
