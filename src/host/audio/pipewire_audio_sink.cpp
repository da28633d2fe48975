// The host's sound through a PipeWire daemon, natively: a playback stream "klopf" of 48 kHz
// mono float samples that asks for a quantum of 128 frames; the session manager links it to
// the default output.
//
// The stream's process callback runs on PipeWire's real-time data thread. It copies the cycle's
// samples out of a hand-off ring and tells the feeder thread when the next cycle begins and how
// many frames this one took; it never takes the emulated PC's lock. The feeder pulls the next
// cycle's samples from the PC a short margin before that cycle begins
// (pipewire_pull_margin.h), so a sound waits in the ring no longer than the margin; the mix
// runs one cycle and a headroom behind the present. A cycle that comes before its samples (an
// xrun) holds the last sample and makes the margin grow.
//
// After a few seconds of unchanging output the stream is made inactive, so the program at rest
// costs next to nothing; the machine's keep-up moves the mix along meanwhile. The next change
// of sound wakes it, and the feeder leaves out as much of the unchanging output before the
// change as the stream's restart took, so that the change plays as far behind its time as
// every other sound does.

#include <pipewire/pipewire.h>
#include <pthread.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"
#include "host/audio/pipewire_pull_margin.h"
#include "host/audio/sink_health.h"
#include "host/realtime/hand_off_ring.h"
#include "host/realtime/monotonic_clock.h"
#include "host/realtime/thread_timeliness.h"
#include "host/realtime/thread_wake.h"

namespace host {
namespace {

constexpr std::uint32_t kAskedQuantum = 128;  // 2.7 ms per cycle
constexpr const char* kAskedLatency = "128/48000";
// How early a pull may come against the mix's place (a cycle that began a little early).
constexpr int kHeadroomFrames = 8;
constexpr std::size_t kFrameBytes = sizeof(float);
constexpr std::size_t kRingFrames = 32768;  // past the longest quantum, margin and waking
constexpr std::size_t kCycleNotes = 64;
constexpr std::int64_t kRestAfterFrames = 3 * Mixer::kSampleRate;
constexpr auto kKeepUpInterval = std::chrono::milliseconds(100);
// A stream that takes longer to come back from a rest is left to the machine's own catching up.
constexpr std::int64_t kMostGathered = Mixer::kSampleRate / 10;
// The feeder also wakes without cycles, to notice a daemon that has gone.
constexpr std::int64_t kIdleWakeNanos = 250'000'000;
constexpr std::int64_t kAnswerTimeoutNanos = 2'000'000'000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t framesToNanos(std::int64_t frames) { return frames * kNanosPerSecond / Mixer::kSampleRate; }
std::int64_t nanosToFrames(std::int64_t nanos) { return nanos * Mixer::kSampleRate / kNanosPerSecond; }
double framesToMs(std::int64_t frames) { return 1000.0 * static_cast<double>(frames) / Mixer::kSampleRate; }

void sleepUntil(std::int64_t nanos) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  until.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

class LoopLock {
 public:
  explicit LoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~LoopLock() { pw_thread_loop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pw_thread_loop* loop_;
};

// The hand-off of a rest: the feeder begins it when the stream goes inactive; the announcement
// of a sound (from any thread, with the machine's lock held: it never waits) ends it and keeps
// the moment it came, where the mix stood when the machine's keep-up last moved it.
class RestHandOff {
 public:
  bool resting() const { return resting_.load(std::memory_order_acquire); }
  void begin() { resting_.store(true, std::memory_order_release); }
  // True when this announcement ended the rest.
  bool announce() {
    if (!resting()) return false;
    announcedAt_.store(monotonicNanos(), std::memory_order_relaxed);
    return resting_.exchange(false, std::memory_order_acq_rel);
  }
  std::int64_t announcedAt() const { return announcedAt_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> resting_{false};
  std::atomic<std::int64_t> announcedAt_{0};
};

// What the process callback tells the feeder of each cycle.
struct CycleNote {
  std::int64_t nextStartNanos = 0;  // when the graph's next cycle begins, CLOCK_MONOTONIC
  std::uint32_t frames = 0;         // the frames the cycle took
};

class PipeWireAudioSink : public PulledAudioSink {
 public:
  ~PipeWireAudioSink() override { finish(); }

  bool open(std::string& error);

  void start(Pull pull, KeepUp keepUp) override;
  void finish() override;
  int latencyFrames() const override { return lead_.load(std::memory_order_relaxed); }
  bool resting() const override { return rest_.resting(); }
  // Called with the machine's lock held: only the hand-off, the feeder wakes the stream.
  void soundComing() override {
    if (rest_.announce()) wake_.notify();
  }

 private:
  // Opening, with the loop's lock held.
  bool connectCore(std::string& error);
  bool connectStream(std::string& error);
  // Waits on the loop until `state` says ready (1) or failed (-1), or the daemon has not
  // answered for a while.
  bool waitFor(const std::function<int()>& state, const char* silence, std::string& error);

  // PipeWire's real-time data thread.
  void process();
  std::size_t cycleFrames(std::uint64_t requested) const;
  std::int64_t nextCycleStart(std::size_t frames);

  // The loop's thread.
  void streamStateChanged(pw_stream_state state, const char* why);
  void coreError(std::uint32_t id, int res, const char* message);

  // The feeder thread.
  void feedLoop();
  bool nextCycle(CycleNote& note);
  void serveCycle(const CycleNote& note);
  void pullIntoRing(std::size_t frames);
  void noteQuiet(const float* samples, std::size_t frames);
  void noteQuantum(std::uint32_t frames);
  void followXruns(std::int64_t now);
  void rest();
  void restUntilSound();
  void wake();
  void gatherWhileWaking(std::size_t frames, std::size_t mostLeftOut);
  void realign(std::int64_t pullAt, std::size_t frames);
  void setActive(bool active);

  static const pw_stream_events kStreamEvents;
  static const pw_core_events kCoreEvents;

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook coreListener_{};
  spa_hook streamListener_{};

  // Loop thread (with its lock held).
  int syncSeq_ = -1;
  bool synced_ = false;
  bool failed_ = false;
  std::string failure_;
  std::string daemon_;
  bool opened_ = false;
  pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
  bool goneReported_ = false;

  // Feeder thread.
  Pull pull_;
  KeepUp keepUp_;
  std::thread feeder_;
  std::vector<float> mixed_;
  float lastFed_ = 0.0f;
  std::int64_t quietFrames_ = 0;
  std::uint32_t quantum_ = 0;
  std::uint32_t toldQuantum_ = 0;
  PipeWirePullMargin margin_;
  std::uint64_t seenXruns_ = 0;
  std::int64_t xrunsReportedAt_ = 0;
  unsigned rests_ = 0;
  unsigned shortPulls_ = 0;
  // Waking from a rest: the mix pulled since the sound was announced, without its unchanging
  // start, until the stream's first cycle places it.
  bool realign_ = false;
  std::size_t leftOut_ = 0;
  std::vector<float> gathered_;

  // Data thread.
  float lastPlayed_ = 0.0f;
  std::size_t lastFrames_ = 0;

  // Hand-off points between the data thread, the feeder and the machine's threads:
  HandOffRing<float> ring_{kRingFrames};
  HandOffRing<CycleNote> notes_{kCycleNotes};
  ThreadWake wake_;                       // a cycle the feeder waits for, a sound comes, or the sink stops
  std::atomic<bool> feederWaits_{false};  // for the next cycle's note
  std::atomic<bool> stopping_{false};
  std::atomic<bool> fed_{false};          // a short ring is an xrun only once the feeder fills it
  std::atomic<bool> dropStale_{false};    // the ring's content from before a rest is not played
  std::atomic<std::uint64_t> xruns_{0};
  RestHandOff rest_;
  std::atomic<int> lead_{static_cast<int>(kAskedQuantum) + kHeadroomFrames};
  std::atomic<spa_io_position*> position_{nullptr};  // the graph's clock, updated every cycle
};

const pw_stream_events PipeWireAudioSink::kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char* why) {
    static_cast<PipeWireAudioSink*>(self)->streamStateChanged(state, why);
  };
  events.process = [](void* self) { static_cast<PipeWireAudioSink*>(self)->process(); };
  events.io_changed = [](void* self, std::uint32_t id, void* area, std::uint32_t size) {
    if (id != SPA_IO_Position) return;
    auto* position = size >= sizeof(spa_io_position) ? static_cast<spa_io_position*>(area) : nullptr;
    static_cast<PipeWireAudioSink*>(self)->position_.store(position, std::memory_order_release);
  };
  return events;
}();

const pw_core_events PipeWireAudioSink::kCoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.info = [](void* self, const pw_core_info* info) {
    auto* sink = static_cast<PipeWireAudioSink*>(self);
    sink->daemon_ = std::string(info->name ? info->name : "?") + " " + (info->version ? info->version : "?");
  };
  events.done = [](void* self, std::uint32_t id, int seq) {
    auto* sink = static_cast<PipeWireAudioSink*>(self);
    if (id != PW_ID_CORE || seq != sink->syncSeq_) return;
    sink->synced_ = true;
    pw_thread_loop_signal(sink->loop_, false);
  };
  events.error = [](void* self, std::uint32_t id, int, int res, const char* message) {
    static_cast<PipeWireAudioSink*>(self)->coreError(id, res, message);
  };
  return events;
}();

bool PipeWireAudioSink::open(std::string& error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
  loop_ = pw_thread_loop_new("klopf-pipewire", nullptr);
  if (loop_ == nullptr) {
    error = "cannot make the PipeWire loop";
    return false;
  }
  // The real-time configuration: the data thread that runs the process callback gets a
  // real-time priority where the host allows it.
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_),
                            pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", PW_KEY_APP_NAME, "KLOPF",
                                              nullptr),
                            0);
  if (context_ == nullptr) {
    error = std::string("cannot make a PipeWire context: ") + std::strerror(errno);
    return false;
  }
  if (pw_thread_loop_start(loop_) < 0) {
    error = "cannot start the PipeWire loop";
    return false;
  }
  LoopLock lock(loop_);
  opened_ = connectCore(error) && connectStream(error);
  return opened_;
}

bool PipeWireAudioSink::waitFor(const std::function<int()>& state, const char* silence, std::string& error) {
  timespec until{};
  pw_thread_loop_get_time(loop_, &until, kAnswerTimeoutNanos);
  int result = 0;
  while ((result = failed_ ? -1 : state()) == 0) {
    if (pw_thread_loop_timed_wait_full(loop_, &until) != 0 && (result = failed_ ? -1 : state()) == 0) {
      error = silence;
      return false;
    }
  }
  if (result < 0) error = failure_;
  return result > 0;
}

// Never starts a daemon: without one the connection fails at once, and one that does not
// answer is given up after a while.
bool PipeWireAudioSink::connectCore(std::string& error) {
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) {
    error = std::string("no daemon: ") + std::strerror(errno);
    return false;
  }
  pw_core_add_listener(core_, &coreListener_, &kCoreEvents, this);
  syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
  return waitFor([this] { return synced_ ? 1 : 0; }, "the PipeWire daemon does not answer", error);
}

void PipeWireAudioSink::coreError(std::uint32_t id, int res, const char* message) {
  if (id != PW_ID_CORE) return;
  failed_ = true;
  failure_ = std::string("PipeWire: ") + (message ? message : std::strerror(-res));
  if (res == -EPIPE && !goneReported_ && synced_) {
    goneReported_ = true;
    std::fprintf(stderr, "klopf: audio: the PipeWire daemon has gone; no sound\n");
  }
  pw_thread_loop_signal(loop_, false);
}

bool PipeWireAudioSink::connectStream(std::string& error) {
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Production",
      PW_KEY_MEDIA_NAME, "Drums", PW_KEY_NODE_NAME, "klopf", PW_KEY_NODE_DESCRIPTION, "KLOPF", PW_KEY_NODE_LATENCY,
      kAskedLatency, nullptr);
  stream_ = pw_stream_new(core_, "klopf", properties);
  if (stream_ == nullptr) {
    error = std::string("cannot make a PipeWire stream: ") + std::strerror(errno);
    return false;
  }
  pw_stream_add_listener(stream_, &streamListener_, &kStreamEvents, this);
  std::uint8_t formatBytes[256];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, formatBytes, sizeof formatBytes);
  spa_audio_info_raw format{};
  format.format = SPA_AUDIO_FORMAT_F32;
  format.rate = Mixer::kSampleRate;
  format.channels = 1;
  format.position[0] = SPA_AUDIO_CHANNEL_MONO;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  const auto flags =
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
    error = std::string("cannot connect the PipeWire stream: ") + std::strerror(errno);
    return false;
  }
  // Streaming means linked to an output and driven: only then is there sound.
  if (!waitFor([this] { return state_ == PW_STREAM_STATE_STREAMING ? 1 : state_ == PW_STREAM_STATE_ERROR ? -1 : 0; },
               "the PipeWire daemon does not start the stream (no output, or no session manager links it)",
               error)) {
    return false;
  }
  std::fprintf(stderr, "klopf: audio: PipeWire daemon %s, node klopf: asked a quantum of %u frames (%.1f ms)\n",
               daemon_.c_str(), kAskedQuantum, framesToMs(kAskedQuantum));
  return true;
}

void PipeWireAudioSink::streamStateChanged(pw_stream_state state, const char* why) {
  state_ = state;
  if (state == PW_STREAM_STATE_ERROR) failure_ = std::string("PipeWire stream: ") + (why ? why : "error");
  pw_thread_loop_signal(loop_, false);
}

void PipeWireAudioSink::start(Pull pull, KeepUp keepUp) {
  keepUp_ = std::move(keepUp);
  if (feeder_.joinable() || stream_ == nullptr) return;
  pull_ = std::move(pull);
  feeder_ = std::thread([this] { feedLoop(); });
}

// The data thread: the cycle's samples from the ring; what the feeder has not brought holds
// the last sample (a zero would click in a sounding drum).
void PipeWireAudioSink::process() {
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
  if (buffer == nullptr) return;
  spa_data& data = buffer->buffer->datas[0];
  auto* out = static_cast<float*>(data.data);
  std::size_t frames = 0;
  if (out != nullptr) {
    frames = std::min(data.maxsize / kFrameBytes, cycleFrames(buffer->requested));
    if (dropStale_.exchange(false, std::memory_order_acq_rel)) ring_.drop(ring_.readable());
    const std::size_t got = ring_.read(out, frames);
    if (got > 0) lastPlayed_ = out[got - 1];
    if (got < frames) {
      std::fill(out + got, out + frames, lastPlayed_);
      // A cycle longer than the last (the graph's quantum grew) finds the ring short through
      // no fault of the feeder's.
      if (fed_.load(std::memory_order_acquire) && got < lastFrames_) xruns_.fetch_add(1, std::memory_order_relaxed);
    }
    lastFrames_ = frames;
    data.chunk->offset = 0;
    data.chunk->stride = kFrameBytes;
    data.chunk->size = static_cast<std::uint32_t>(frames * kFrameBytes);
  }
  pw_stream_queue_buffer(stream_, buffer);
  CycleNote note;
  note.nextStartNanos = nextCycleStart(frames);
  note.frames = static_cast<std::uint32_t>(frames);
  if (frames > 0) notes_.write(&note, 1);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (feederWaits_.exchange(false, std::memory_order_relaxed)) wake_.notify();
}

// What the stream asks for the cycle, or else the cycle's length at the mixer's rate.
std::size_t PipeWireAudioSink::cycleFrames(std::uint64_t requested) const {
  if (requested > 0) return static_cast<std::size_t>(requested);
  const spa_io_position* position = position_.load(std::memory_order_acquire);
  if (position == nullptr || position->clock.rate.denom == 0) return kAskedQuantum;
  return static_cast<std::size_t>(position->clock.duration * Mixer::kSampleRate / position->clock.rate.denom);
}

// The driver's own estimate where the graph has one: a cycle may last longer than the frames
// this stream took in it (the first after the graph changed its quantum).
std::int64_t PipeWireAudioSink::nextCycleStart(std::size_t frames) {
  const spa_io_position* position = position_.load(std::memory_order_acquire);
  if (position != nullptr && position->clock.next_nsec > position->clock.nsec) {
    return static_cast<std::int64_t>(position->clock.next_nsec);
  }
  pw_time time{};
  const bool timed = pw_stream_get_time_n(stream_, &time, sizeof time) == 0 && time.now > 0;
  return (timed ? time.now : monotonicNanos()) + framesToNanos(static_cast<std::int64_t>(frames));
}

// In steady play the feeder wakes once a cycle: it sleeps from one pull to a margin before the
// cycle after next, by which time the callback has told of the next one. Only when no cycle
// came meanwhile does it ask the callback to wake it.
void PipeWireAudioSink::feedLoop() {
  pthread_setname_np(pthread_self(), "klopf-feeder");
  tuneThreadForTimeliness();
  CycleNote note;
  while (!stopping_.load()) {
    if (!nextCycle(note)) continue;
    serveCycle(note);
    if (quietFrames_ >= kRestAfterFrames) {
      rest();
      continue;
    }
    const std::int64_t nextPull = note.nextStartNanos + framesToNanos(note.frames) - framesToNanos(margin_.frames());
    if (nextPull > monotonicNanos()) sleepUntil(nextPull);
  }
}

// The latest cycle the callback told of; false when none came for a while.
bool PipeWireAudioSink::nextCycle(CycleNote& note) {
  const auto takeLatest = [&] {
    bool got = false;
    for (CycleNote latest; notes_.read(&latest, 1) == 1;) {
      note = latest;
      got = true;
    }
    return got;
  };
  const std::int64_t giveUp = monotonicNanos() + kIdleWakeNanos;
  while (!stopping_.load()) {
    if (takeLatest()) return true;
    // Asked, then looked once more: a note written in between is seen, or it wakes the feeder.
    feederWaits_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (takeLatest()) {
      feederWaits_.store(false, std::memory_order_relaxed);
      return true;
    }
    const std::int64_t left = giveUp - monotonicNanos();
    if (left <= 0) return false;
    wake_.waitFor(std::chrono::milliseconds(left / 1'000'000 + 1));
  }
  return false;
}

// Fills the ring for the cycles after `note`, each a margin before it begins. Each cycle takes
// `note.frames` from the ring; the first one the ring cannot serve in full is the next one
// due, and its pull (what completes it) comes a margin before that cycle. A pull due after the
// next cycle's start waits for that cycle's own note.
void PipeWireAudioSink::serveCycle(const CycleNote& note) {
  noteQuantum(note.frames);
  followXruns(monotonicNanos());
  const std::size_t frames = note.frames;
  const std::int64_t margin = framesToNanos(margin_.frames());
  while (!stopping_.load()) {
    const std::size_t level = ring_.readable();
    const std::int64_t due = note.nextStartNanos + framesToNanos(static_cast<std::int64_t>(level / frames * frames));
    const std::int64_t pullAt = due - margin;
    if (pullAt >= note.nextStartNanos || ring_.writable() < 2 * frames) return;
    sleepUntil(pullAt);
    if (realign_) {
      realign(pullAt, frames);
    } else {
      pullIntoRing(frames - level % frames);
    }
    const std::int64_t done = monotonicNanos();
    if (due - done < margin / 4) margin_.nearMiss(done);
  }
}

void PipeWireAudioSink::pullIntoRing(std::size_t frames) {
  mixed_.resize(frames);
  if (pull_(mixed_.data(), frames) < frames) ++shortPulls_;
  noteQuiet(mixed_.data(), frames);
  ring_.write(mixed_.data(), frames);
  fed_.store(true, std::memory_order_release);
}

// Counts the samples since the output last changed (silence, or a level held still).
void PipeWireAudioSink::noteQuiet(const float* samples, std::size_t frames) {
  if (frames == 0) return;
  const bool unchanged = std::all_of(samples, samples + frames, [this](float s) { return s == lastFed_; });
  quietFrames_ = unchanged ? quietFrames_ + static_cast<std::int64_t>(frames) : 0;
  lastFed_ = samples[frames - 1];
}

// The daemon grants the quantum the graph runs at (the smallest any node asks, within the
// daemon's bounds); the mix follows it. A graph at another rate than the mixer's asks a frame
// more or less now and then: only a real change is told.
void PipeWireAudioSink::noteQuantum(std::uint32_t frames) {
  if (frames == quantum_) return;
  quantum_ = frames;
  lead_.store(static_cast<int>(frames) + kHeadroomFrames, std::memory_order_relaxed);
  const std::uint32_t change = frames > toldQuantum_ ? frames - toldQuantum_ : toldQuantum_ - frames;
  if (change <= toldQuantum_ / 16) return;
  toldQuantum_ = frames;
  std::fprintf(stderr,
               "klopf: audio: PipeWire quantum asked %u frames (%.1f ms), granted %u (%.1f ms); the mix runs %d "
               "frames behind and is pulled %d frames before each cycle\n",
               kAskedQuantum, framesToMs(kAskedQuantum), frames, framesToMs(frames),
               lead_.load(std::memory_order_relaxed), margin_.frames());
}

void PipeWireAudioSink::followXruns(std::int64_t now) {
  const std::uint64_t xruns = xruns_.load(std::memory_order_relaxed);
  if (xruns != seenXruns_) {
    seenXruns_ = xruns;
    if (margin_.xrun(now)) {
      std::fprintf(stderr, "klopf: audio: xrun %llu: pulling %d frames (%.1f ms) before each cycle\n",
                   static_cast<unsigned long long>(xruns), margin_.frames(), framesToMs(margin_.frames()));
      xrunsReportedAt_ = now;
    } else if (now - xrunsReportedAt_ >= kNanosPerSecond) {
      std::fprintf(stderr, "klopf: audio: PipeWire, %llu xruns so far\n", static_cast<unsigned long long>(xruns));
      xrunsReportedAt_ = now;
    }
  } else if (margin_.settle(now)) {
    std::fprintf(stderr, "klopf: audio: no xrun for a while: pulling %d frames (%.1f ms) before each cycle\n",
                 margin_.frames(), framesToMs(margin_.frames()));
  }
}

void PipeWireAudioSink::rest() {
  quietFrames_ = 0;
  ++rests_;
  fed_.store(false, std::memory_order_release);
  rest_.begin();
  setActive(false);
  restUntilSound();
  if (!stopping_.load()) wake();
}

// Resting: the machine's keep-up every 100 ms, until a sound comes or the sink stops.
void PipeWireAudioSink::restUntilSound() {
  auto keepUpAt = std::chrono::steady_clock::now() + kKeepUpInterval;
  while (!stopping_.load() && rest_.resting()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= keepUpAt) {
      if (keepUp_) keepUp_();
      keepUpAt = now + kKeepUpInterval;
      continue;
    }
    wake_.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(keepUpAt - now) + std::chrono::milliseconds(1));
  }
}

// The keep-up left the mix where it belongs at the moment the sound was announced. Until the
// stream's first cycle after the rest tells where its sound will go, the mix is pulled along
// every 2 ms as far as the time since then (so the machine never takes it for stalled and
// skips the sound's start); what comes of it before the first change is left out, since it
// only repeats the last sample.
void PipeWireAudioSink::wake() {
  for (CycleNote old; notes_.read(&old, 1) == 1;) {
  }
  realign_ = true;
  leftOut_ = 0;
  gathered_.clear();
  dropStale_.store(true, std::memory_order_release);
  setActive(true);
  while (!stopping_.load() && notes_.readable() == 0) {
    const std::int64_t since = nanosToFrames(monotonicNanos() - rest_.announcedAt());
    const std::int64_t taken = static_cast<std::int64_t>(leftOut_ + gathered_.size());
    if (since > taken && since < kMostGathered) {
      gatherWhileWaking(static_cast<std::size_t>(since - taken), static_cast<std::size_t>(since));
    }
    wake_.waitFor(std::chrono::milliseconds(2));
  }
}

// Pulls `frames` after what was gathered; of the unchanging start, no more than `mostLeftOut`
// frames in all are left out.
void PipeWireAudioSink::gatherWhileWaking(std::size_t frames, std::size_t mostLeftOut) {
  mixed_.resize(frames);
  if (pull_(mixed_.data(), frames) < frames) ++shortPulls_;
  std::size_t from = 0;
  if (gathered_.empty()) {
    while (from < frames && leftOut_ < mostLeftOut && mixed_[from] == lastFed_) {
      ++from;
      ++leftOut_;
    }
  }
  gathered_.insert(gathered_.end(), mixed_.begin() + static_cast<std::ptrdiff_t>(from), mixed_.end());
}

// The first pull after a rest, at `pullAt` for a cycle of `frames`: in steady play the mix is
// pulled up to the place that belongs to this moment, and so is it now, from where it stood
// when the sound was announced. Of that, the ring takes what was not left out; so the sound
// plays as far behind its time as every other does, unless it began before the stream was
// back (then it starts at once, whole, and later than that). A stream back before its time
// holds the last sample a little longer.
void PipeWireAudioSink::realign(std::int64_t pullAt, std::size_t frames) {
  realign_ = false;
  const std::int64_t since = nanosToFrames(pullAt - rest_.announcedAt());
  const std::int64_t taken = static_cast<std::int64_t>(leftOut_ + gathered_.size());
  if (since > kMostGathered) {
    ring_.write(gathered_.data(), gathered_.size());
    gathered_.clear();
    pullIntoRing(frames);
    return;
  }
  const std::int64_t due = std::max<std::int64_t>(since, 0) + static_cast<std::int64_t>(frames);
  if (due > taken) gatherWhileWaking(static_cast<std::size_t>(due - taken), static_cast<std::size_t>(std::max<std::int64_t>(since, 0)));
  if (since < 0) {
    const std::vector<float> held(static_cast<std::size_t>(-since), lastFed_);
    ring_.write(held.data(), held.size());
  }
  quietFrames_ = 0;
  noteQuiet(gathered_.data(), gathered_.size());
  ring_.write(gathered_.data(), gathered_.size());
  gathered_.clear();
  fed_.store(true, std::memory_order_release);
}

void PipeWireAudioSink::setActive(bool active) {
  LoopLock lock(loop_);
  pw_stream_set_active(stream_, active);
}

void PipeWireAudioSink::finish() {
  if (loop_ == nullptr) return;
  if (feeder_.joinable()) {
    stopping_.store(true);
    wake_.notify();
    feeder_.join();
  }
  pw_thread_loop_lock(loop_);
  if (stream_ != nullptr) {
    pw_stream_destroy(stream_);
    stream_ = nullptr;
  }
  if (opened_) {
    SinkHealth health;
    health.sink = "PipeWire";
    health.rate = Mixer::kSampleRate;
    health.askedFrames = kAskedQuantum;
    health.grantedFrames = toldQuantum_;
    health.dropoutName = "xruns";
    health.dropouts = xruns_.load();
    health.shortMixes = shortPulls_;
    health.rests = rests_;
    writeClosingLine(health);
  }
  if (core_ != nullptr) {
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
    core_ = nullptr;
  }
  pw_thread_loop_unlock(loop_);
  pw_thread_loop_stop(loop_);
  if (context_ != nullptr) pw_context_destroy(context_);
  context_ = nullptr;
  pw_thread_loop_destroy(loop_);
  loop_ = nullptr;
}

}  // namespace

std::unique_ptr<PulledAudioSink> makePipeWireAudioSink(std::string& error) {
  auto sink = std::make_unique<PipeWireAudioSink>();
  if (!sink->open(error)) return nullptr;
  return sink;
}

}  // namespace host
