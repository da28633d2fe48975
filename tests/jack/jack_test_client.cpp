/*
 * Moves audio and MIDI between JACK's process thread and the test's thread through buffers of
 * fixed size. process() appends what the inputs deliver and then publishes the new count; the
 * waiting methods poll those counts, and audio() and midi() copy only what lies below them.
 * Sending runs the other way: sendMidi() fills outgoing_ and raises a flag, which process() lowers
 * once it has written the events.
 */
#include "jack_test_client.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// 1,920,000 samples, or 40 seconds at a server rate of 48000. What arrives after that is dropped.
constexpr std::size_t kMaxAudioFrames = 20 * 96000;
constexpr std::size_t kMaxMidiEvents = 1024;
constexpr auto kWaitTimeout = std::chrono::seconds(20);

// Polls, so that process() has no lock to take and nobody to wake. The condition is tested before
// the deadline, so one that is already met returns true without sleeping.
template <class Condition>
bool waitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitTimeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

JackTestClient::JackTestClient(const std::string& server)
    : audio_(kMaxAudioFrames), midiEvents_(kMaxMidiEvents), outgoing_(kMaxMidiEvents) {
  jack_status_t status{};
  // JackNoStartServer keeps the library from launching a server when the named one is missing;
  // JackServerName makes it read the extra argument as the server's name.
  client_ = jack_client_open("test", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                             server.c_str());
  if (client_ == nullptr) {
    ADD_FAILURE() << "the test's JACK client does not open";
    return;
  }
  audioIn_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  midiIn_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  midiOut_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  // Comes after the ports, which process() uses from its first cycle, and before jack_activate(),
  // since JACK takes no new callback on an active client.
  jack_set_process_callback(client_, &JackTestClient::process, this);
  EXPECT_EQ(jack_activate(client_), 0);
}

JackTestClient::~JackTestClient() {
  // Closing ends the callbacks while the buffers still exist: members are destroyed only after
  // this body.
  if (client_ != nullptr) jack_client_close(client_);
}

bool JackTestClient::connect(const std::string& source, const std::string& destination) {
  return jack_connect(client_, source.c_str(), destination.c_str()) == 0;
}

std::string JackTestClient::portName(const char* shortName) const {
  return std::string(jack_get_client_name(client_)) + ":" + shortName;
}

bool JackTestClient::waitForAudio(std::size_t frames) const {
  return waitUntil([&] { return audioFrames_.load() >= frames; });
}

bool JackTestClient::waitForMidi(std::size_t events) const {
  return waitUntil([&] { return midiInCount_.load() >= events; });
}

std::vector<float> JackTestClient::audio() const {
  return std::vector<float>(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(audioFrames_.load()));
}

std::vector<JackTestClient::MidiEvent> JackTestClient::midi() const {
  std::vector<MidiEvent> events;
  // Loaded once, so events that arrive during the copy are left for a later call; those below the
  // count are no longer written to.
  const std::size_t count = midiInCount_.load();
  for (std::size_t i = 0; i < count; ++i) {
    const StoredEvent& e = midiEvents_[i];
    events.push_back({e.frame, std::vector<std::uint8_t>(e.bytes.begin(), e.bytes.begin() + e.size)});
  }
  return events;
}

bool JackTestClient::sendMidi(const std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>>& events) {
  // Size 0 marks an empty slot, which process() skips, so nothing of an earlier call is sent
  // again.
  outgoing_.assign(kMaxMidiEvents, StoredEvent{0, 0, {}});
  for (std::size_t i = 0; i < events.size() && i < kMaxMidiEvents; ++i) {
    StoredEvent& e = outgoing_[i];
    e.frame = events[i].first;
    // A message longer than 16 bytes is cut to its first 16.
    e.size = static_cast<std::uint32_t>(std::min<std::size_t>(events[i].second.size(), e.bytes.size()));
    std::copy_n(events[i].second.begin(), e.size, e.bytes.begin());
  }
  // Raised only after the slots are filled: process() reads them once it sees the flag.
  outgoingArmed_.store(true);
  return waitUntil([&] { return !outgoingArmed_.load(); });
}

int JackTestClient::process(jack_nframes_t frames, void* self) {
  auto* c = static_cast<JackTestClient*>(self);
  const auto* in = static_cast<const float*>(jack_port_get_buffer(c->audioIn_, frames));
  const std::size_t at = c->audioFrames_.load(std::memory_order_relaxed);
  // With room for 100 samples and a period of 128 this takes 100, and 0 in the cycles after.
  const std::size_t take = std::min<std::size_t>(frames, c->audio_.size() - at);
  std::copy_n(in, take, c->audio_.begin() + static_cast<std::ptrdiff_t>(at));
  c->audioFrames_.store(at + take, std::memory_order_release);

  const jack_nframes_t cycleStart = jack_last_frame_time(c->client_);
  void* midiIn = jack_port_get_buffer(c->midiIn_, frames);
  std::size_t count = c->midiInCount_.load(std::memory_order_relaxed);
  for (jack_nframes_t i = 0, n = jack_midi_get_event_count(midiIn); i < n && count < kMaxMidiEvents; ++i) {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, midiIn, i) != 0) continue;
    StoredEvent& e = c->midiEvents_[count++];
    // The event's time is an offset in its cycle. Offset 96 in a cycle starting at frame 12800
    // gives 12896, so events of different cycles can be compared.
    e.frame = cycleStart + event.time;
    e.size = static_cast<std::uint32_t>(std::min<std::size_t>(event.size, e.bytes.size()));
    std::copy_n(event.buffer, e.size, e.bytes.begin());
  }
  c->midiInCount_.store(count, std::memory_order_release);

  void* midiOut = jack_port_get_buffer(c->midiOut_, frames);
  jack_midi_clear_buffer(midiOut);
  if (c->outgoingArmed_.load(std::memory_order_acquire)) {
    for (const StoredEvent& e : c->outgoing_) {
      // An offset past the period lands on its last frame: 200 becomes 127 in a period of 128.
      // JACK accepts events only in order of time, so callers must list them that way.
      if (e.size > 0) jack_midi_event_write(midiOut, std::min(e.frame, frames - 1), e.bytes.data(), e.size);
    }
    // JACK's clock counts microseconds and may have another zero than the steady clock, so only
    // the time elapsed since the cycle's start is carried over: 300 here puts the start 300,000 ns
    // before now.
    const auto jackSinceStart = static_cast<std::int64_t>(jack_get_time() - jack_frames_to_time(c->client_, cycleStart));
    const auto monotonic = std::chrono::steady_clock::now().time_since_epoch();
    c->sentCycleStart_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(monotonic).count() -
                             jackSinceStart * 1000);
    // Lowered last, so sentCycleStart() is already valid when sendMidi() returns true.
    c->outgoingArmed_.store(false, std::memory_order_release);
  }
  return 0;
}

}  // namespace testing_support
