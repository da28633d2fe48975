#include "host/jack/jack_client.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"
#include "host/realtime/monotonic_clock.h"

namespace host {
namespace {

constexpr const char* kClientName = "klopf";
// A server that is there but does not answer (stopped, hung) would hold jack_client_open()
// for ever; the program gives it this long and goes on without it.
constexpr auto kOpenTimeout = std::chrono::seconds(2);
// How long removing a port or closing the client waits for such a server: the program's end.
constexpr auto kCloseTimeout = std::chrono::seconds(1);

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

// Runs `request` to the server on a thread of its own and waits up to `timeout` for it; false
// when it had not returned by then (it goes on on its thread until the server answers).
bool answeredInTime(std::function<void()> request, std::chrono::milliseconds timeout) {
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto wait = std::make_shared<Wait>();
  std::thread([wait, request = std::move(request)] {
    request();
    std::lock_guard<std::mutex> lock(wait->mutex);
    wait->finished = true;
    wait->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(wait->mutex);
  return wait->done.wait_for(lock, timeout, [&] { return wait->finished; });
}

// jack_client_open() within the timeout; a client that comes after it is closed again.
jack_client_t* openWithTimeout(std::string& error) {
  struct Attempt {
    std::mutex mutex;
    bool abandoned = false;
    jack_client_t* client = nullptr;
    jack_status_t status{};
  };
  auto attempt = std::make_shared<Attempt>();
  const auto open = [attempt] {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    std::lock_guard<std::mutex> lock(attempt->mutex);
    if (attempt->abandoned) {
      if (client != nullptr) jack_client_close(client);
      return;
    }
    attempt->client = client;
    attempt->status = status;
  };
  const bool inTime = answeredInTime(open, kOpenTimeout);
  std::lock_guard<std::mutex> lock(attempt->mutex);
  if (!inTime && attempt->client == nullptr) {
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

// What JACK's threads use (the callbacks' argument), and the state they share with ours.
struct JackClient::Shared {
  jack_client_t* client;
  jack_nframes_t sampleRate;
  // Hand-off points between the program's threads and JACK's:
  std::array<std::atomic<JackPortUser*>, kMaxPorts> users{};  // the ports' users, set by addPort
  std::atomic<bool> inCycle{false};  // the process callback is serving the users
  std::atomic<jack_nframes_t> bufferSize;
  std::atomic<std::uint64_t> xruns{0};
  std::atomic<bool> serverGone{false};
  // False once the server let a request wait past the timeout: the client asks it nothing more.
  std::atomic<bool> answers{true};

  explicit Shared(jack_client_t* handle)
      : client(handle), sampleRate(jack_get_sample_rate(handle)), bufferSize(jack_get_buffer_size(handle)) {}
  JackCycle cycle(jack_nframes_t frames) const;

  static int process(jack_nframes_t frames, void* self);
  static int bufferSizeChanged(jack_nframes_t frames, void* self);
  static int xrun(void* self);
  static void shutdown(jack_status_t, const char*, void* self);
};

std::shared_ptr<JackClient> JackClient::open(std::string& error) {
  std::lock_guard<std::mutex> lock(openMutex);
  if (auto client = openClient.lock()) return client;
  jack_set_error_function(quietJack);
  jack_set_info_function(quietJack);
  jack_client_t* handle = openWithTimeout(error);
  if (handle == nullptr) return nullptr;
  std::shared_ptr<JackClient> client(new JackClient(handle));
  Shared* shared = client->shared_.get();
  jack_set_process_callback(handle, &Shared::process, shared);
  jack_set_buffer_size_callback(handle, &Shared::bufferSizeChanged, shared);
  jack_set_xrun_callback(handle, &Shared::xrun, shared);
  jack_on_info_shutdown(handle, &Shared::shutdown, shared);
  if (jack_activate(handle) != 0) {
    error = "the JACK server does not run the client";
    return nullptr;
  }
  openClient = client;
  return client;
}

JackClient::JackClient(jack_client_t* client) : shared_(std::make_shared<Shared>(client)) {}

// Also after the server has gone: the close frees the library's share. The close keeps what
// JACK's threads use alive until it returns; a server that let a request wait is not waited
// for again.
JackClient::~JackClient() {
  const auto wait = shared_->answers.load() ? kCloseTimeout : std::chrono::seconds(0);
  answeredInTime([shared = shared_] { jack_client_close(shared->client); }, wait);
}

jack_client_t* JackClient::handle() const { return shared_->client; }
jack_nframes_t JackClient::sampleRate() const { return shared_->sampleRate; }
jack_nframes_t JackClient::bufferSize() const { return shared_->bufferSize.load(std::memory_order_relaxed); }
std::uint64_t JackClient::xruns() const { return shared_->xruns.load(std::memory_order_relaxed); }
bool JackClient::serverGone() const { return shared_->serverGone.load(std::memory_order_relaxed); }

int JackClient::outputLatencyFrames() const {
  const std::int64_t period = bufferSize();
  const std::int64_t rate = sampleRate();
  return static_cast<int>((period * Mixer::kSampleRate + rate - 1) / rate) + kHeadroomFrames;
}

std::int64_t JackClient::outputLeadNanos() const {
  return kMixLagNanos + std::int64_t{outputLatencyFrames()} * 1'000'000'000 / Mixer::kSampleRate +
         std::int64_t{bufferSize()} * 1'000'000'000 / sampleRate();
}

std::string JackClient::name() const { return jack_get_client_name(shared_->client); }

jack_port_t* JackClient::addPort(const char* name, const char* type, unsigned long flags, JackPortUser& user,
                                 std::string& error) {
  std::lock_guard<std::mutex> lock(openMutex);
  for (int i = 0; i < kMaxPorts; ++i) {
    if (ports_[i] != nullptr) continue;
    jack_port_t* port = jack_port_register(shared_->client, name, type, flags, 0);
    if (port == nullptr) {
      error = std::string("the JACK server refused the port ") + name;
      return nullptr;
    }
    ports_[i] = port;
    shared_->users[i].store(&user);
    return port;
  }
  error = "too many JACK ports";
  return nullptr;
}

void JackClient::removePort(jack_port_t* port) {
  std::lock_guard<std::mutex> lock(openMutex);
  for (int i = 0; i < kMaxPorts; ++i) {
    if (ports_[i] != port) continue;
    shared_->users[i].store(nullptr);
    // A cycle that had already fetched the user finishes with it first; the next finds none.
    while (shared_->inCycle.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    ports_[i] = nullptr;
    if (!shared_->answers.load()) continue;
    const bool answered =
        answeredInTime([shared = shared_, port] { jack_port_unregister(shared->client, port); }, kCloseTimeout);
    if (!answered) shared_->answers.store(false);
  }
}

JackCycle JackClient::Shared::cycle(jack_nframes_t frames) const {
  JackCycle cycle;
  cycle.frames = frames;
  jack_nframes_t startFrame = 0;
  jack_time_t startMicros = 0, nextMicros = 0;
  float periodMicros = 0;
  if (jack_get_cycle_times(client, &startFrame, &startMicros, &nextMicros, &periodMicros) != 0) {
    startMicros = jack_get_time();
    nextMicros = startMicros + static_cast<jack_time_t>(1e6 * frames / sampleRate);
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

int JackClient::Shared::process(jack_nframes_t frames, void* self) {
  auto* shared = static_cast<Shared*>(self);
  shared->inCycle.store(true);
  const JackCycle cycle = shared->cycle(frames);
  for (auto& slot : shared->users) {
    if (JackPortUser* user = slot.load()) user->processCycle(cycle);
  }
  shared->inCycle.store(false);
  return 0;
}

int JackClient::Shared::bufferSizeChanged(jack_nframes_t frames, void* self) {
  static_cast<Shared*>(self)->bufferSize.store(frames, std::memory_order_relaxed);
  return 0;
}

int JackClient::Shared::xrun(void* self) {
  static_cast<Shared*>(self)->xruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void JackClient::Shared::shutdown(jack_status_t, const char*, void* self) {
  static_cast<Shared*>(self)->serverGone.store(true, std::memory_order_relaxed);
}

}  // namespace host
