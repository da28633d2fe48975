// The MIDI clock through JACK, to and from another client of a server the test starts itself:
// the port "clock_out" carries the master's bytes, each at the frame of its time; the port
// "clock_in" reads a master's.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/midi/midi_clock_output.h"
#include "host/midi/midi_clock_reader.h"
#include "host/midi/midi_input.h"
#include "jack_test_client.h"
#include "private_jack_server.h"

namespace {

using testing_support::JackTestClient;
using testing_support::PrivateJackServer;
using Kind = host::MidiClockPlan::Kind;

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Start and a run's first step, its clocks 2 ms apart with the next step's first, planned 50 ms
// ahead: they arrive in order, the clocks 96 frames apart at 48 kHz.
TEST(JackMidiClockTest, ClockOutCarriesTheMastersBytesAtTheirFrames) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  JackTestClient listener(server.name());
  std::string error;
  auto output = host::openMidiClockOutput("jack", false, error);
  ASSERT_NE(output, nullptr) << error;
  ASSERT_TRUE(listener.connect("klopf:clock_out", listener.portName("midi_in")));

  const std::int64_t at = steadyNanos() + 50'000'000;
  output->post({Kind::Start, at});
  output->post({Kind::Step, at, 2'000'000, 0, true});
  output->post({Kind::Stop, at + 20'000'000});
  ASSERT_TRUE(listener.waitForMidi(10));
  const auto events = listener.midi();
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const auto& e : events) bytes.push_back(e.bytes);
  const std::vector<std::vector<std::uint8_t>> expected = {{0xF2, 0, 0}, {0xFA}, {0xF8}, {0xF8}, {0xF8}, {0xF8},
                                                           {0xF8}, {0xF8}, {0xF8}, {0xFC}};
  EXPECT_EQ(bytes, expected);
  for (std::size_t i = 3; i < 9 && i < events.size(); ++i) {
    // The server's estimate of its cycles' times wanders by some microseconds: a few frames.
    EXPECT_NEAR(static_cast<double>(events[i].frame - events[i - 1].frame), 96.0, 4.0) << i;
  }
}

// A master's Start and clocks written by another client reach the reader through "clock_in".
TEST(JackMidiClockTest, ClockInReadsAMastersStartAndClocks) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  JackTestClient master(server.name());
  std::mutex mutex;
  std::condition_variable arrived;
  host::MidiClockReader reader;
  std::vector<host::MidiClockReader::Transport> heard;
  auto input = host::makeMidiInput(
      "jack",
      [&](const std::uint8_t* bytes, std::size_t count, std::int64_t at) {
        std::lock_guard<std::mutex> lock(mutex);
        reader.feed(bytes, count, at, [&](host::MidiClockReader::Transport command, std::int64_t) { heard.push_back(command); });
        arrived.notify_all();
      },
      {"KLOPF_MIDI_CLOCK_IN", "KLOPF clock in", "clock_in"});
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(master.connect(master.portName("midi_out"), "klopf:clock_in"));
  ASSERT_TRUE(master.sendMidi({{0, {0xFA}}, {10, {0xF8}}, {30, {0xF8}}, {50, {0xF8}}}));
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return reader.measure().clocks == 3; }));
  EXPECT_EQ(heard, std::vector<host::MidiClockReader::Transport>{host::MidiClockReader::Transport::Start});
}

}  // namespace
