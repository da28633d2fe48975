// The desktop's sound server through the PulseAudio API (PipeWire desktops serve it through
// their PulseAudio server too). The server asks for samples on the thread of a threaded main
// loop, which only wakes the sink's feeder; the feeder mixes up to the position that lies the
// sink's lead behind the emulated present and writes the samples into the stream, so the lead
// follows the request size the server grants and the main loop never waits for the program.
//
// A drum computer must not click: the stream starts with a short target of two periods queued
// and grows by a period each time the server reports an underflow, up to a ceiling, so that a
// loaded machine soon stops dropping out. After a few seconds of unchanging output the stream is
// corked, so the program at rest costs next to nothing; the next change of sound uncorks it
// before it is made, and the mix is kept near the present meanwhile, so that first sound keeps
// its time.
//
// A server that goes away (killed, restarted) is one line in the log at once; the sink tries
// to connect again every second meanwhile, the mix moving on without sound, and the sound of a
// server that is back starts at its place in the bar.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/audio/audio_feeder.h"
#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"
#include "host/audio/sink_health.h"

namespace host {
namespace {

constexpr std::uint32_t kPeriodFrames = 128;  // 2.7 ms between the server's requests
constexpr std::uint32_t kStartPeriods = 2;
constexpr std::uint32_t kMostPeriods = 16;    // 43 ms queued: beyond that a drum is late
constexpr std::size_t kFrameBytes = sizeof(float);
constexpr pa_usec_t kAnswerTimeout = 2 * PA_USEC_PER_SEC;
constexpr pa_usec_t kRetryInterval = 1 * PA_USEC_PER_SEC;
constexpr auto kWriteFailureReportInterval = std::chrono::seconds(1);

double framesToMs(std::uint32_t frames) { return 1000.0 * frames / Mixer::kSampleRate; }

// The threaded main loop's lock, for the threads besides the loop's own.
class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) { pa_threaded_mainloop_lock(mainloop_); }
  ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop_); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* mainloop_;
};

class PulseAudioSink : public PulledAudioSink, private AudioFeeder::Device {
 public:
  ~PulseAudioSink() override { finish(); }

  bool open(std::string& error);

  void start(Pull pull, KeepUp keepUp) override;
  void finish() override;
  int latencyFrames() const override { return lead_.load(std::memory_order_relaxed); }
  bool resting() const override { return feeder_.resting(); }
  void soundComing() override { feeder_.soundComing(); }

 private:
  enum class Link { Connecting, Ready, Failed };

  // The main loop's thread, or another with its lock held:
  void connect();
  void connectStream();
  void linkStateChanged();
  void linkReady();
  void linkFailed(const std::string& why);
  void dropLink();
  bool waitForLink(std::string& error);
  void retryLater();
  void retry();
  void takeGrantedAttributes(const char* why);
  void grow();
  void noteRequest();
  SinkHealth health() const;

  // The feeder's thread:
  void refill(AudioFeeder& feeder) override;
  void pause(bool resting) override;
  void noteWriteFailure();

  static void onContextState(pa_context*, void* self) { static_cast<PulseAudioSink*>(self)->linkStateChanged(); }
  static void onStreamState(pa_stream*, void* self) { static_cast<PulseAudioSink*>(self)->linkStateChanged(); }
  static void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onWrite(pa_stream*, std::size_t, void* self) { static_cast<PulseAudioSink*>(self)->noteRequest(); }
  static void onUnderflow(pa_stream*, void* self) { static_cast<PulseAudioSink*>(self)->grow(); }
  static void onAttributesSet(pa_stream*, int success, void* self);
  static void signal(void* self) { pa_threaded_mainloop_signal(static_cast<PulseAudioSink*>(self)->mainloop_, 0); }
  static void done(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
  }
  pa_time_event* timerAt(pa_usec_t fromNow);
  void restartTimer(pa_time_event* event, pa_usec_t fromNow);

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_mainloop_api* api_ = nullptr;

  // Under the main loop's lock:
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  Link link_ = Link::Connecting;
  std::string linkError_;
  pa_usec_t attemptStart_ = 0;
  bool opened_ = false;  // from here on a failed link is a server that has gone
  bool away_ = false;
  bool closing_ = false;
  bool answerTimedOut_ = false;
  pa_time_event* answerTimer_ = nullptr;
  pa_time_event* retryTimer_ = nullptr;
  pa_buffer_attr asked_{};
  std::uint32_t grantedFrames_ = 0;
  bool tuned_ = false;
  std::uint64_t underflows_ = 0, losses_ = 0, reconnects_ = 0;

  // Hand-off points between the main loop and the feeder:
  std::atomic<int> lead_{static_cast<int>(kPeriodFrames) + kHeadroomFrames};
  std::atomic<bool> requestOpen_{false};      // a request of the server waits for its samples
  std::atomic<std::chrono::steady_clock::time_point> requestedAt_{};  // since when
  std::atomic<std::uint64_t> late_{0};        // requests answered after a period or more

  // The feeder's:
  std::vector<float> samples_;
  float lastSample_ = 0;
  std::uint64_t writeFailures_ = 0;
  std::chrono::steady_clock::time_point failureReportedAt_{};

  AudioFeeder feeder_{*this, true};
};

pa_time_event* PulseAudioSink::timerAt(pa_usec_t fromNow) {
  timeval at{};
  pa_timeval_add(pa_gettimeofday(&at), fromNow);
  return api_->time_new(api_, &at, &PulseAudioSink::onTimer, this);
}

void PulseAudioSink::restartTimer(pa_time_event* event, pa_usec_t fromNow) {
  timeval at{};
  pa_timeval_add(pa_gettimeofday(&at), fromNow);
  api_->time_restart(event, &at);
}

bool PulseAudioSink::open(std::string& error) {
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr) {
    error = "cannot make the PulseAudio main loop";
    return false;
  }
  api_ = pa_threaded_mainloop_get_api(mainloop_);
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    error = "cannot start the PulseAudio main loop";
    return false;
  }
  asked_.maxlength = static_cast<std::uint32_t>(-1);
  asked_.tlength = kStartPeriods * kPeriodFrames * kFrameBytes;
  asked_.prebuf = static_cast<std::uint32_t>(-1);
  asked_.minreq = kPeriodFrames * kFrameBytes;
  asked_.fragsize = static_cast<std::uint32_t>(-1);
  MainloopLock lock(mainloop_);
  connect();
  if (!waitForLink(error)) return false;
  opened_ = true;
  std::fprintf(stderr, "klopf: audio: PulseAudio server %s, sink %s\n", pa_context_get_server(context_),
               pa_stream_get_device_name(stream_));
  takeGrantedAttributes("opened");
  return true;
}

// Waits on the main loop (its lock held) until the link is ready or failed, or the server has
// not answered for a while.
bool PulseAudioSink::waitForLink(std::string& error) {
  answerTimedOut_ = false;
  answerTimer_ = timerAt(kAnswerTimeout);
  while (link_ == Link::Connecting && !answerTimedOut_) pa_threaded_mainloop_wait(mainloop_);
  api_->time_free(answerTimer_);
  answerTimer_ = nullptr;
  if (link_ == Link::Ready) return true;
  error = link_ == Link::Failed ? linkError_ : "the PulseAudio server does not answer";
  return false;
}

void PulseAudioSink::onTimer(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  if (event == sink->answerTimer_) {
    sink->answerTimedOut_ = true;
    signal(self);
  } else if (event == sink->retryTimer_) {
    sink->retry();
  }
}

// A connection is made in steps, each finished by a callback: the context, then the stream.
void PulseAudioSink::connect() {
  link_ = Link::Connecting;
  attemptStart_ = pa_rtclock_now();
  context_ = pa_context_new(api_, "KLOPF");
  if (context_ == nullptr) {
    linkFailed("cannot make a PulseAudio context");
    return;
  }
  pa_context_set_state_callback(context_, &PulseAudioSink::onContextState, this);
  // Never start a server of our own: no answer means the next sink.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    linkFailed(pa_strerror(pa_context_errno(context_)));
  }
}

// The context and the stream tell their states here: the stream is made once the context is
// ready, the link is ready once the stream is, and it fails with either.
void PulseAudioSink::linkStateChanged() {
  if (link_ == Link::Failed) return;
  const pa_context_state_t context = pa_context_get_state(context_);
  const bool streamFailed = stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
  if (!PA_CONTEXT_IS_GOOD(context) || streamFailed) {
    linkFailed(pa_strerror(pa_context_errno(context_)));
  } else if (context == PA_CONTEXT_READY && stream_ == nullptr) {
    connectStream();
  } else if (link_ == Link::Connecting && stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
    linkReady();
  }
}

void PulseAudioSink::connectStream() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, Mixer::kSampleRate, 1};
  stream_ = pa_stream_new(context_, "Drums", &spec, nullptr);
  if (stream_ == nullptr) {
    linkFailed(pa_strerror(pa_context_errno(context_)));
    return;
  }
  pa_stream_set_state_callback(stream_, &PulseAudioSink::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseAudioSink::onWrite, this);
  pa_stream_set_underflow_callback(stream_, &PulseAudioSink::onUnderflow, this);
  // Corked until the machine is ready to be pulled, or the output rests.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &asked_, flags, nullptr, nullptr) < 0) {
    linkFailed(pa_strerror(pa_context_errno(context_)));
  }
}

void PulseAudioSink::linkReady() {
  link_ = Link::Ready;
  if (!opened_) {
    signal(this);  // open() takes it from here
    return;
  }
  ++reconnects_;
  away_ = false;
  std::fprintf(stderr, "klopf: audio: the PulseAudio server is back (server %s, sink %s); sound again\n",
               pa_context_get_server(context_), pa_stream_get_device_name(stream_));
  takeGrantedAttributes("reopened");
  requestOpen_.store(false);
  feeder_.setDeviceAway(false);
  if (!feeder_.resting()) done(pa_stream_cork(stream_, 0, nullptr, nullptr));
}

// Before the sink is open: the reason it cannot be. After: the server has gone; the sink tries
// again, its dead context and stream are dropped then (never inside their own callbacks).
void PulseAudioSink::linkFailed(const std::string& why) {
  if (link_ == Link::Failed) return;
  link_ = Link::Failed;
  linkError_ = why;
  if (!opened_) {
    signal(this);
    return;
  }
  if (!away_) {
    away_ = true;
    ++losses_;
    std::fprintf(stderr, "klopf: audio: the PulseAudio server has gone (%s); no sound, connecting again every %.0f s\n",
                 why.c_str(), static_cast<double>(kRetryInterval) / PA_USEC_PER_SEC);
    feeder_.setDeviceAway(true);
  }
  retryLater();
}

void PulseAudioSink::retryLater() {
  if (closing_) return;
  if (retryTimer_ == nullptr) {
    retryTimer_ = timerAt(kRetryInterval);
  } else {
    restartTimer(retryTimer_, kRetryInterval);
  }
}

// An attempt that has not been answered for a while is given up for a new one.
void PulseAudioSink::retry() {
  if (closing_ || link_ == Link::Ready) return;
  if (link_ == Link::Failed || pa_rtclock_now() - attemptStart_ >= kAnswerTimeout) {
    dropLink();
    connect();
  }
  if (link_ != Link::Ready) retryLater();
}

void PulseAudioSink::dropLink() {
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (link_ == Link::Ready) link_ = Link::Failed;
}

// The lead covers one request of the server (its minimum request) and the headroom.
void PulseAudioSink::takeGrantedAttributes(const char* why) {
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
  if (granted == nullptr) return;
  grantedFrames_ = granted->tlength / kFrameBytes;
  const std::uint32_t request = granted->minreq / kFrameBytes;
  lead_.store(static_cast<int>(request) + kHeadroomFrames, std::memory_order_relaxed);
  std::fprintf(stderr,
               "klopf: audio: stream %s: asked %u frames queued (%.1f ms) in requests of %u, granted %u "
               "(%.1f ms) in requests of %u; the mix runs %d frames behind\n",
               why, asked_.tlength / static_cast<unsigned>(kFrameBytes), framesToMs(asked_.tlength / kFrameBytes),
               asked_.minreq / static_cast<unsigned>(kFrameBytes), grantedFrames_, framesToMs(grantedFrames_), request,
               lead_.load(std::memory_order_relaxed));
}

void PulseAudioSink::start(Pull pull, KeepUp keepUp) {
  requestOpen_.store(false);  // the stream's first request came before there was a pull
  feeder_.start(std::move(pull), std::move(keepUp));
  MainloopLock lock(mainloop_);
  if (link_ == Link::Ready) done(pa_stream_cork(stream_, 0, nullptr, nullptr));
}

// The server wants samples: the feeder answers. A request answered late is a dropout, so the
// main loop's thread gets real-time priority where the host allows it.
void PulseAudioSink::noteRequest() {
  if (!tuned_) {
    tuned_ = true;
    tuneDeviceThread("the stream's thread");
  }
  if (!requestOpen_.exchange(true)) requestedAt_.store(std::chrono::steady_clock::now());
  feeder_.deviceAsks();
}

// What the server can take now. It asks for more than one request only to fill an empty stream
// (at the start, after an underflow): the mix does not have that much yet, so what lies beyond
// the lead is the last sample held, placed before the new sound. A device whose clock runs a
// little fast asks now and then for a sample more than the mix has: the machine holds the last
// one. The samples are pulled without the main loop's lock, so the loop never waits for them.
void PulseAudioSink::refill(AudioFeeder& feeder) {
  std::size_t frames = 0;
  {
    MainloopLock lock(mainloop_);
    if (link_ != Link::Ready) return;
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (writable == static_cast<std::size_t>(-1)) return;
    frames = writable / kFrameBytes;
  }
  if (frames == 0) return;
  const std::size_t pulled = std::min(frames, static_cast<std::size_t>(lead_.load(std::memory_order_relaxed)));
  const std::size_t held = frames - pulled;
  samples_.resize(frames);
  std::fill(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(held), lastSample_);
  feeder.pull(samples_.data() + held, pulled);
  lastSample_ = samples_.back();
  MainloopLock lock(mainloop_);
  if (link_ != Link::Ready) return;  // the server went meanwhile: the samples with it
  if (pa_stream_write(stream_, samples_.data(), frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    noteWriteFailure();
    return;
  }
  const std::chrono::nanoseconds request(std::int64_t{lead_.load(std::memory_order_relaxed) - kHeadroomFrames} *
                                         1'000'000'000 / Mixer::kSampleRate);
  if (requestOpen_.exchange(false) && std::chrono::steady_clock::now() - requestedAt_.load() > request) {
    late_.fetch_add(1, std::memory_order_relaxed);
  }
}

// With the main loop's lock held. What the stream did not take is lost: a dropout.
void PulseAudioSink::noteWriteFailure() {
  ++writeFailures_;
  const auto now = std::chrono::steady_clock::now();
  if (writeFailures_ > 1 && now - failureReportedAt_ < kWriteFailureReportInterval) return;
  failureReportedAt_ = now;
  std::fprintf(stderr, "klopf: audio: a write to the PulseAudio stream failed (%s); %llu so far\n",
               pa_strerror(pa_context_errno(context_)), static_cast<unsigned long long>(writeFailures_));
}

void PulseAudioSink::pause(bool resting) {
  MainloopLock lock(mainloop_);
  if (link_ == Link::Ready) done(pa_stream_cork(stream_, resting ? 1 : 0, nullptr, nullptr));
}

// Each underflow is a dropout a listener heard: queue a period more, up to the ceiling.
void PulseAudioSink::grow() {
  ++underflows_;
  const std::uint32_t ceiling = kMostPeriods * kPeriodFrames * kFrameBytes;
  if (asked_.tlength >= ceiling) {
    std::fprintf(stderr, "klopf: audio: underflow %llu, at the ceiling of %u frames\n",
                 static_cast<unsigned long long>(underflows_), ceiling / static_cast<unsigned>(kFrameBytes));
    return;
  }
  // The server grants what it can of each target; the next asks a period more than the last.
  asked_.tlength = std::min(ceiling, asked_.tlength + kPeriodFrames * static_cast<std::uint32_t>(kFrameBytes));
  std::fprintf(stderr, "klopf: audio: underflow %llu: asking %u frames queued\n",
               static_cast<unsigned long long>(underflows_), asked_.tlength / static_cast<unsigned>(kFrameBytes));
  done(pa_stream_set_buffer_attr(stream_, &asked_, &PulseAudioSink::onAttributesSet, this));
}

void PulseAudioSink::onAttributesSet(pa_stream* stream, int success, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  if (success && stream == sink->stream_) sink->takeGrantedAttributes("grown");
}

SinkHealth PulseAudioSink::health() const {
  SinkHealth health;
  health.sink = "PulseAudio";
  health.rate = Mixer::kSampleRate;
  health.askedFrames = asked_.tlength / kFrameBytes;
  health.grantedFrames = grantedFrames_;
  health.dropouts = underflows_;
  health.lateRefills = late_.load(std::memory_order_relaxed);
  health.shortMixes = feeder_.shortMixes();
  health.rests = feeder_.rests();
  health.serverLosses = losses_;
  health.reconnects = reconnects_;
  health.awayAtEnd = away_;
  return health;
}

// The feeder first: no write comes after it.
void PulseAudioSink::finish() {
  if (mainloop_ == nullptr) return;
  feeder_.stop();
  {
    MainloopLock lock(mainloop_);
    closing_ = true;
    if (retryTimer_ != nullptr) api_->time_free(retryTimer_);
    retryTimer_ = nullptr;
    dropLink();
    if (opened_) writeClosingLine(health());
  }
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
}

}  // namespace

std::unique_ptr<PulledAudioSink> makePulseAudioSink(std::string& error) {
  auto sink = std::make_unique<PulseAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
