// The desktop's sound server through the PulseAudio API (PipeWire desktops serve it through
// their PulseAudio server too). The server asks for samples on the thread of a threaded main
// loop; the emulated PC answers by mixing up to the position that lies the sink's lead behind its
// present, so the lead follows the request size the server grants.
//
// A drum computer must not click: the stream starts with a short target of two periods queued
// and grows by a period each time the server reports an underflow, up to a ceiling, so that a
// loaded machine soon stops dropping out. After a few seconds of unchanging output the stream is
// corked, so the program at rest costs next to nothing; the next change of sound uncorks it
// before it is made, and the mix is kept near the present meanwhile, so that first sound keeps
// its time.

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"

namespace host {
namespace {

constexpr std::uint32_t kPeriodFrames = 128;  // 2.7 ms between the server's requests
constexpr std::uint32_t kStartPeriods = 2;
constexpr std::uint32_t kMostPeriods = 16;    // 43 ms queued: beyond that a drum is late
// How early a request may come against the host clock before the mix has its samples.
constexpr int kHeadroomFrames = 32;
constexpr std::size_t kFrameBytes = sizeof(float);
constexpr std::int64_t kRestAfterFrames = 3 * Mixer::kSampleRate;
constexpr pa_usec_t kKeepUpInterval = 100 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kAnswerTimeout = 2 * PA_USEC_PER_SEC;

double framesToMs(std::uint32_t frames) { return 1000.0 * frames / Mixer::kSampleRate; }

class PulseAudioSink : public AudioSink {
 public:
  ~PulseAudioSink() override { finish(); }

  bool open(std::string& error);

  bool pullsSamples() const override { return true; }
  void start(Pull pull) override;
  void setKeepUp(KeepUp keepUp) override { keepUp_ = std::move(keepUp); }
  void finish() override;
  int latencyFrames() const override { return lead_.load(std::memory_order_relaxed); }
  bool resting() const override { return resting_.load(std::memory_order_acquire); }
  void soundComing() override;

 private:
  bool connectContext(std::string& error);
  bool connectStream(std::string& error);
  bool waitFor(const std::function<int()>& state, std::string& error);  // 1 ready, -1 failed
  void takeGrantedAttributes(const char* why);

  void feed(std::size_t bytes);
  void tuneThread();
  void noteQuiet(const float* samples, std::size_t frames);
  void rest();
  void wake();
  void grow();

  static void onContextState(pa_context*, void* self) { signal(self); }
  static void onStreamState(pa_stream*, void* self) { signal(self); }
  static void onAnswerTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onWrite(pa_stream*, std::size_t bytes, void* self) { static_cast<PulseAudioSink*>(self)->feed(bytes); }
  static void onUnderflow(pa_stream*, void* self) { static_cast<PulseAudioSink*>(self)->grow(); }
  static void onAttributesSet(pa_stream*, int success, void* self);
  static void onKeepUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onWake(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
  static void signal(void* self) { pa_threaded_mainloop_signal(static_cast<PulseAudioSink*>(self)->mainloop_, 0); }
  static void done(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
  }

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_mainloop_api* api_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_buffer_attr asked_{};
  bool timedOut_ = false;

  // The hand-off from the program's thread to the main loop: a wake-up of a resting stream.
  int wakeFd_ = -1;
  pa_io_event* wakeEvent_ = nullptr;
  pa_time_event* keepUpEvent_ = nullptr;
  std::atomic<bool> resting_{false};
  std::atomic<int> lead_{static_cast<int>(kPeriodFrames) + kHeadroomFrames};

  // Main loop thread only.
  Pull pull_;
  KeepUp keepUp_;
  bool tuned_ = false;
  float lastSample_ = 0.0f;
  std::int64_t quietFrames_ = 0;
  unsigned underflows_ = 0;
  unsigned shortPulls_ = 0;
  unsigned rests_ = 0;
};

bool PulseAudioSink::open(std::string& error) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  mainloop_ = pa_threaded_mainloop_new();
  if (wakeFd_ < 0 || mainloop_ == nullptr) {
    error = "cannot make the PulseAudio main loop";
    return false;
  }
  api_ = pa_threaded_mainloop_get_api(mainloop_);
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    error = "cannot start the PulseAudio main loop";
    return false;
  }
  pa_threaded_mainloop_lock(mainloop_);
  const bool ok = connectContext(error) && connectStream(error);
  if (ok) wakeEvent_ = api_->io_new(api_, wakeFd_, PA_IO_EVENT_INPUT, &PulseAudioSink::onWake, this);
  pa_threaded_mainloop_unlock(mainloop_);
  return ok;
}

// Waits on the main loop (its lock held) until `state` says ready or failed, or the server has
// not answered for a while.
bool PulseAudioSink::waitFor(const std::function<int()>& state, std::string& error) {
  timedOut_ = false;
  pa_time_event* timeout =
      pa_context_rttime_new(context_, pa_rtclock_now() + kAnswerTimeout, &PulseAudioSink::onAnswerTimeout, this);
  int result = 0;
  while ((result = state()) == 0 && !timedOut_) pa_threaded_mainloop_wait(mainloop_);
  if (timeout != nullptr) api_->time_free(timeout);
  if (result == 1) return true;
  error = timedOut_ ? "the PulseAudio server does not answer" : pa_strerror(pa_context_errno(context_));
  return false;
}

void PulseAudioSink::onAnswerTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  static_cast<PulseAudioSink*>(self)->timedOut_ = true;
  signal(self);
}

bool PulseAudioSink::connectContext(std::string& error) {
  context_ = pa_context_new(api_, "KLOPF");
  if (context_ == nullptr) {
    error = "cannot make a PulseAudio context";
    return false;
  }
  pa_context_set_state_callback(context_, &PulseAudioSink::onContextState, this);
  // Never start a server of our own: no answer means the next sink.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error = pa_strerror(pa_context_errno(context_));
    return false;
  }
  return waitFor(
      [this] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
      },
      error);
}

bool PulseAudioSink::connectStream(std::string& error) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, Mixer::kSampleRate, 1};
  stream_ = pa_stream_new(context_, "Drums", &spec, nullptr);
  if (stream_ == nullptr) {
    error = pa_strerror(pa_context_errno(context_));
    return false;
  }
  pa_stream_set_state_callback(stream_, &PulseAudioSink::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseAudioSink::onWrite, this);
  pa_stream_set_underflow_callback(stream_, &PulseAudioSink::onUnderflow, this);
  asked_.maxlength = static_cast<std::uint32_t>(-1);
  asked_.tlength = kStartPeriods * kPeriodFrames * kFrameBytes;
  asked_.prebuf = static_cast<std::uint32_t>(-1);
  asked_.minreq = kPeriodFrames * kFrameBytes;
  asked_.fragsize = static_cast<std::uint32_t>(-1);
  // Corked until the machine is ready to be pulled.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &asked_, flags, nullptr, nullptr) < 0) {
    error = pa_strerror(pa_context_errno(context_));
    return false;
  }
  if (!waitFor(
          [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(state) ? 0 : -1;
          },
          error)) {
    return false;
  }
  std::fprintf(stderr, "klopf: audio: PulseAudio server %s, sink %s\n", pa_context_get_server(context_),
               pa_stream_get_device_name(stream_));
  takeGrantedAttributes("opened");
  return true;
}

// The lead covers one request of the server (its minimum request) and the headroom.
void PulseAudioSink::takeGrantedAttributes(const char* why) {
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
  if (granted == nullptr) return;
  const std::uint32_t target = granted->tlength / kFrameBytes;
  const std::uint32_t request = granted->minreq / kFrameBytes;
  lead_.store(static_cast<int>(request) + kHeadroomFrames, std::memory_order_relaxed);
  std::fprintf(stderr,
               "klopf: audio: stream %s: asked %u frames queued (%.1f ms) in requests of %u, granted %u "
               "(%.1f ms) in requests of %u; the mix runs %d frames behind\n",
               why, asked_.tlength / static_cast<unsigned>(kFrameBytes), framesToMs(asked_.tlength / kFrameBytes),
               asked_.minreq / static_cast<unsigned>(kFrameBytes), target, framesToMs(target), request,
               lead_.load(std::memory_order_relaxed));
}

void PulseAudioSink::start(Pull pull) {
  pa_threaded_mainloop_lock(mainloop_);
  pull_ = std::move(pull);
  // The server asked for its first samples when the stream was made, before there was a pull.
  const std::size_t writable = pa_stream_writable_size(stream_);
  if (writable != static_cast<std::size_t>(-1)) feed(writable);
  done(pa_stream_cork(stream_, 0, nullptr, nullptr));
  pa_threaded_mainloop_unlock(mainloop_);
}

// The server wants `bytes`. It asks for more than one request only to fill an empty stream (at
// the start, after an underflow): the mix does not have that much yet, so what lies beyond the
// lead is the last sample held, placed before the new sound. A device whose clock runs a little
// fast asks now and then for a sample more than the mix has: the machine holds the last one.
void PulseAudioSink::feed(std::size_t bytes) {
  if (!tuned_) tuneThread();
  std::size_t frames = bytes / kFrameBytes;
  auto pullable = static_cast<std::size_t>(lead_.load(std::memory_order_relaxed));
  while (frames > 0 && pull_) {
    void* data = nullptr;
    std::size_t size = frames * kFrameBytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr || size < kFrameBytes) return;
    const std::size_t n = std::min(frames, size / kFrameBytes);
    auto* out = static_cast<float*>(data);
    const std::size_t pulled = std::min(n, pullable);
    const std::size_t held = n - pulled;
    std::fill(out, out + held, lastSample_);
    if (pull_(out + held, pulled) < pulled) ++shortPulls_;
    pullable -= pulled;
    noteQuiet(out, n);
    lastSample_ = out[n - 1];
    pa_stream_write(stream_, data, n * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    frames -= n;
  }
  if (quietFrames_ >= kRestAfterFrames) rest();
}

// A request answered late is a dropout: the main loop's thread gets the real-time priority the
// machine's own threads have, where the host allows it, and precise timer wake-ups.
void PulseAudioSink::tuneThread() {
  tuned_ = true;
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  sched_param param{};
  param.sched_priority = 10;
  const int refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  std::fprintf(stderr, "klopf: audio: the stream's thread %s\n",
               refused == 0 ? "runs with real-time priority" : "runs without real-time priority (not allowed)");
}

// Counts the samples since the output last changed (silence, or a level held still).
void PulseAudioSink::noteQuiet(const float* samples, std::size_t frames) {
  const bool unchanged = std::all_of(samples, samples + frames, [this](float s) { return s == lastSample_; });
  quietFrames_ = unchanged ? quietFrames_ + static_cast<std::int64_t>(frames) : 0;
}

void PulseAudioSink::rest() {
  quietFrames_ = 0;
  ++rests_;
  resting_.store(true, std::memory_order_release);
  done(pa_stream_cork(stream_, 1, nullptr, nullptr));
  const pa_usec_t at = pa_rtclock_now() + kKeepUpInterval;
  if (keepUpEvent_ == nullptr) {
    keepUpEvent_ = pa_context_rttime_new(context_, at, &PulseAudioSink::onKeepUp, this);
  } else {
    pa_context_rttime_restart(context_, keepUpEvent_, at);
  }
}

void PulseAudioSink::onKeepUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  if (!sink->resting()) return;
  if (sink->keepUp_) sink->keepUp_();
  pa_context_rttime_restart(sink->context_, sink->keepUpEvent_, pa_rtclock_now() + kKeepUpInterval);
}

// Called with the machine's lock held: only the hand-off, the main loop uncorks.
void PulseAudioSink::soundComing() {
  if (!resting_.exchange(false, std::memory_order_acq_rel)) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void PulseAudioSink::onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
  static_cast<PulseAudioSink*>(self)->wake();
}

void PulseAudioSink::wake() {
  if (keepUpEvent_ != nullptr) pa_context_rttime_restart(context_, keepUpEvent_, PA_USEC_INVALID);
  quietFrames_ = 0;
  done(pa_stream_cork(stream_, 0, nullptr, nullptr));
}

// Each underflow is a dropout a listener heard: queue a period more, up to the ceiling.
void PulseAudioSink::grow() {
  ++underflows_;
  const std::uint32_t ceiling = kMostPeriods * kPeriodFrames * kFrameBytes;
  if (asked_.tlength >= ceiling) {
    std::fprintf(stderr, "klopf: audio: underflow %u, at the ceiling of %u frames\n", underflows_,
                 ceiling / static_cast<unsigned>(kFrameBytes));
    return;
  }
  // The server grants what it can of each target; the next asks a period more than the last.
  asked_.tlength = std::min(ceiling, asked_.tlength + kPeriodFrames * static_cast<std::uint32_t>(kFrameBytes));
  std::fprintf(stderr, "klopf: audio: underflow %u: asking %u frames queued\n", underflows_,
               asked_.tlength / static_cast<unsigned>(kFrameBytes));
  done(pa_stream_set_buffer_attr(stream_, &asked_, &PulseAudioSink::onAttributesSet, this));
}

void PulseAudioSink::onAttributesSet(pa_stream*, int success, void* self) {
  if (success) static_cast<PulseAudioSink*>(self)->takeGrantedAttributes("grown");
}

void PulseAudioSink::finish() {
  if (mainloop_ == nullptr) {
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    return;
  }
  pa_threaded_mainloop_lock(mainloop_);
  if (keepUpEvent_ != nullptr) api_->time_free(keepUpEvent_);
  if (wakeEvent_ != nullptr) api_->io_free(wakeEvent_);
  keepUpEvent_ = nullptr;
  wakeEvent_ = nullptr;
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    std::fprintf(stderr, "klopf: audio: PulseAudio stream closed: %u underflows, %u short mixes, %u rests\n",
                 underflows_, shortPulls_, rests_);
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(mainloop_);
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
  ::close(wakeFd_);
  wakeFd_ = -1;
}

}  // namespace

std::unique_ptr<AudioSink> makePulseAudioSink(std::string& error) {
  auto sink = std::make_unique<PulseAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
