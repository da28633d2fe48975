#include "host/jack/jack_client.h"

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/audio/mixer.h"
#include "host/realtime/monotonic_clock.h"

namespace host {
namespace {

constexpr const char* kClientName = "klopf";
// A server that is there but does not answer (stopped, hung) would hold jack_client_open()
// for ever; the program gives it this long and goes on without it.
constexpr auto kOpenTimeout = std::chrono::seconds(2);
// The emulated PC mixes no nearer the host clock than this (what its writes may still reach).
constexpr std::int64_t kMixLagNanos = 750'000;

std::mutex openMutex;                // guards the shared client's opening, closing and ports
std::weak_ptr<JackClient> openClient;

// libjack reports its failures on stderr itself; the program says in one line what they mean.
void quietJack(const char*) {}

std::string openFailure(jack_status_t status) {
  if (status & JackServerFailed) return "no JACK server running";
  if (status & JackServerError) return "the JACK server failed to open the client";
  if (status & JackVersionError) return "the JACK server speaks another protocol version";
  if (status & JackShmFailure) return "no access to the JACK server's shared memory";
  char text[64];
  std::snprintf(text, sizeof text, "cannot open a JACK client (status 0x%x)", static_cast<unsigned>(status));
  return text;
}

// jack_client_open() on a thread of its own, so that a server that does not answer costs the
// timeout, not the program. A client that comes after the timeout is closed by that thread.
jack_client_t* openWithTimeout(std::string& error) {
  struct Attempt {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    jack_client_t* client = nullptr;
    jack_status_t status{};
  };
  auto attempt = std::make_shared<Attempt>();
  std::thread([attempt] {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    std::lock_guard<std::mutex> lock(attempt->mutex);
    if (attempt->abandoned) {
      if (client != nullptr) jack_client_close(client);
      return;
    }
    attempt->client = client;
    attempt->status = status;
    attempt->finished = true;
    attempt->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(attempt->mutex);
  if (!attempt->done.wait_for(lock, kOpenTimeout, [&] { return attempt->finished; })) {
    attempt->abandoned = true;
    error = "the JACK server does not answer";
    return nullptr;
  }
  if (attempt->client == nullptr) error = openFailure(attempt->status);
  return attempt->client;
}

}  // namespace

std::int64_t JackCycle::timeOfFrame(jack_nframes_t offset) const {
  return startNanos + (frames == 0 ? 0 : periodNanos * static_cast<std::int64_t>(offset) / frames);
}

std::int64_t JackCycle::frameOfTime(std::int64_t nanos) const {
  if (periodNanos <= 0) return 0;
  const std::int64_t delta = nanos - startNanos;
  // Rounded down, also before the cycle.
  const std::int64_t scaled = delta * static_cast<std::int64_t>(frames);
  return scaled >= 0 ? scaled / periodNanos : -((-scaled + periodNanos - 1) / periodNanos);
}

std::shared_ptr<JackClient> JackClient::open(std::string& error) {
  std::lock_guard<std::mutex> lock(openMutex);
  if (auto client = openClient.lock()) return client;
  jack_set_error_function(quietJack);
  jack_set_info_function(quietJack);
  jack_client_t* handle = openWithTimeout(error);
  if (handle == nullptr) return nullptr;
  std::shared_ptr<JackClient> client(new JackClient(handle));
  jack_set_process_callback(handle, &JackClient::process, client.get());
  jack_set_buffer_size_callback(handle, &JackClient::bufferSizeChanged, client.get());
  jack_set_xrun_callback(handle, &JackClient::xrun, client.get());
  jack_on_info_shutdown(handle, &JackClient::shutdown, client.get());
  if (jack_activate(handle) != 0) {
    error = "the JACK server does not run the client";
    return nullptr;
  }
  openClient = client;
  return client;
}

JackClient::JackClient(jack_client_t* client)
    : client_(client), sampleRate_(jack_get_sample_rate(client)), bufferSize_(jack_get_buffer_size(client)) {}

JackClient::~JackClient() {
  jack_client_close(client_);  // also after the server has gone: it frees the library's share
}

int JackClient::outputLatencyFrames() const {
  const std::int64_t period = bufferSize();
  return static_cast<int>((period * Mixer::kSampleRate + sampleRate_ - 1) / sampleRate_) + kHeadroomFrames;
}

std::int64_t JackClient::outputLeadNanos() const {
  return kMixLagNanos + std::int64_t{outputLatencyFrames()} * 1'000'000'000 / Mixer::kSampleRate +
         std::int64_t{bufferSize()} * 1'000'000'000 / sampleRate_;
}

std::string JackClient::name() const { return jack_get_client_name(client_); }

jack_port_t* JackClient::addPort(const char* name, const char* type, unsigned long flags, JackPortUser& user,
                                 std::string& error) {
  std::lock_guard<std::mutex> lock(openMutex);
  for (int i = 0; i < kMaxPorts; ++i) {
    if (ports_[i] != nullptr) continue;
    jack_port_t* port = jack_port_register(client_, name, type, flags, 0);
    if (port == nullptr) {
      error = std::string("the JACK server refused the port ") + name;
      return nullptr;
    }
    ports_[i] = port;
    users_[i].store(&user);
    return port;
  }
  error = "too many JACK ports";
  return nullptr;
}

void JackClient::removePort(jack_port_t* port) {
  std::lock_guard<std::mutex> lock(openMutex);
  for (int i = 0; i < kMaxPorts; ++i) {
    if (ports_[i] != port) continue;
    users_[i].store(nullptr);
    // A cycle that had already fetched the user finishes with it first; the next finds none.
    while (inCycle_.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    jack_port_unregister(client_, port);
    ports_[i] = nullptr;
  }
}

JackCycle JackClient::cycle(jack_nframes_t frames) const {
  JackCycle cycle;
  cycle.frames = frames;
  jack_nframes_t startFrame = 0;
  jack_time_t startMicros = 0, nextMicros = 0;
  float periodMicros = 0;
  if (jack_get_cycle_times(client_, &startFrame, &startMicros, &nextMicros, &periodMicros) != 0) {
    startMicros = jack_get_time();
    nextMicros = startMicros + static_cast<jack_time_t>(1e6 * frames / sampleRate_);
  }
  // JACK keeps its own microsecond clock (jackd2 reads CLOCK_MONOTONIC_RAW, which the kernel
  // does not slew as it does CLOCK_MONOTONIC): its distance from the monotonic clock is taken
  // anew each cycle, between two readings of the latter.
  const std::int64_t before = monotonicNanos();
  const jack_time_t jackNow = jack_get_time();
  const std::int64_t after = monotonicNanos();
  const std::int64_t offset = before + (after - before) / 2 - static_cast<std::int64_t>(jackNow) * 1000;
  cycle.startNanos = static_cast<std::int64_t>(startMicros) * 1000 + offset;
  cycle.periodNanos = static_cast<std::int64_t>(nextMicros - startMicros) * 1000;
  return cycle;
}

int JackClient::process(jack_nframes_t frames, void* self) {
  auto* client = static_cast<JackClient*>(self);
  client->inCycle_.store(true);
  const JackCycle cycle = client->cycle(frames);
  for (auto& slot : client->users_) {
    if (JackPortUser* user = slot.load()) user->processCycle(cycle);
  }
  client->inCycle_.store(false);
  return 0;
}

int JackClient::bufferSizeChanged(jack_nframes_t frames, void* self) {
  static_cast<JackClient*>(self)->bufferSize_.store(frames, std::memory_order_relaxed);
  return 0;
}

int JackClient::xrun(void* self) {
  static_cast<JackClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void JackClient::shutdown(jack_status_t, const char*, void* self) {
  static_cast<JackClient*>(self)->serverGone_.store(true, std::memory_order_relaxed);
}

}  // namespace host
