// MIDI through JACK, to and from another client of a server the test starts itself.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/midi/jack_midi_input.h"
#include "host/midi/midi_sink.h"
#include "host/audio/mixer.h"
#include "jack_test_client.h"
#include "private_jack_server.h"

namespace {

using testing_support::JackTestClient;
using testing_support::PrivateJackServer;

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Two messages 10 ms apart on the emulated clock go out 10 ms apart, whenever the program's
// thread came to send them, as far behind their moment as the sound of the JACK output: the
// frames in between show it.
TEST(JackMidiTest, MessagesGoOutAtTheFramesOfTheirTimes) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  JackTestClient listener(server.name());
  host::Mixer mixer;
  auto sink = host::makeMidiSink({.spec = "jack", .soundFont = ""}, mixer);
  ASSERT_TRUE(listener.connect("klopf:midi_out", listener.portName("midi_in")));

  const std::int64_t emulatedZero = steadyNanos();
  const jack_nframes_t sentAt = jack_frame_time(listener.handle());
  const std::int64_t now = steadyNanos() - emulatedZero;
  sink->send({{0x99, 36, 100}}, now);
  std::this_thread::sleep_for(std::chrono::milliseconds(13));  // the second's thread woke 3 ms late
  sink->send({{0x89, 36, 0}}, now + 10'000'000);
  ASSERT_TRUE(listener.waitForMidi(2));

  const auto events = listener.midi();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].bytes, (std::vector<std::uint8_t>{0x99, 36, 100}));
  EXPECT_EQ(events[1].bytes, (std::vector<std::uint8_t>{0x89, 36, 0}));
  // A moment's frame is found from the server's estimate of its cycles' times, which wanders
  // by some microseconds between cycles (more on a loaded machine): a few frames.
  EXPECT_NEAR(static_cast<double>(events[1].frame - events[0].frame), 480.0, 8.0);
  // The audio's way: a period and the headroom behind the present, a period in the ring and
  // the mix's lag of 0.75 ms.
  const double lead = 128 + (128 + 32) + 36;
  EXPECT_NEAR(static_cast<double>(events[0].frame - sentAt), lead, 8.0);
}

// Bytes that another client sends to klopf:midi_in reach the handler with the times of their
// frames on the host's monotonic clock, off the real-time thread.
TEST(JackMidiTest, InputBytesArriveWithTheTimesOfTheirFrames) {
  PrivateJackServer server(48000, 128);
  ASSERT_TRUE(server.running());
  struct Arrival {
    std::vector<std::uint8_t> bytes;
    std::int64_t nanos;
  };
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Arrival> arrivals;
  std::string error;
  auto input = host::makeJackMidiInput(
      [&](const std::uint8_t* bytes, std::size_t count, std::int64_t nanos) {
        std::lock_guard<std::mutex> lock(mutex);
        arrivals.push_back({std::vector<std::uint8_t>(bytes, bytes + count), nanos});
        arrived.notify_all();
      },
      error);
  ASSERT_NE(input, nullptr) << error;
  auto audio = host::makeJackAudioSink(error);  // the same client: its ports side by side
  ASSERT_NE(audio, nullptr) << error;

  JackTestClient kit(server.name());
  ASSERT_TRUE(kit.connect(kit.portName("midi_out"), "klopf:midi_in"));
  const char** ports = jack_get_ports(kit.handle(), "^klopf:", nullptr, 0);
  ASSERT_NE(ports, nullptr);
  std::vector<std::string> names;
  for (int i = 0; ports[i] != nullptr; ++i) names.push_back(ports[i]);
  jack_free(ports);
  EXPECT_EQ(names, (std::vector<std::string>{"klopf:midi_in", "klopf:out"}));

  ASSERT_TRUE(kit.sendMidi({{0, {0x99, 36, 100}}, {96, {0xF8}}, {100, {0x99, 38, 90}}}));
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals.size() == 3; }));

  EXPECT_EQ(arrivals[0].bytes, (std::vector<std::uint8_t>{0x99, 36, 100}));
  EXPECT_EQ(arrivals[1].bytes, (std::vector<std::uint8_t>{0xF8}));
  EXPECT_EQ(arrivals[2].bytes, (std::vector<std::uint8_t>{0x99, 38, 90}));
  EXPECT_NEAR(static_cast<double>(arrivals[0].nanos), static_cast<double>(kit.sentCycleStart()), 100'000.0);
  // Within the jitter of the server's estimate of its cycles' times (a few frames).
  EXPECT_NEAR(static_cast<double>(arrivals[2].nanos - arrivals[0].nanos), 100 * 1e9 / 48000, 80'000.0);
}

}  // namespace
