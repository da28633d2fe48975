#include "pc/machine.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {

std::atomic<Machine*> currentMachine{nullptr};
std::atomic<std::uint64_t> nextMachineId{1};

constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint16_t kPicMasterCommand = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The interrupt thread should wake on time: ask the kernel for no timer slack and, where the
// user may, a real-time priority. Without either it still works, with more jitter.
void tuneForTimeliness() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// The halt: a bare futex on the delivery counter. (std::atomic::wait spins with sched_yield
// first, which costs a core a few per cent at 1000 interrupts a second.)
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::int64_t timeoutNanos) {
  timespec timeout{static_cast<time_t>(timeoutNanos / 1'000'000'000), static_cast<long>(timeoutNanos % 1'000'000'000)};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
}
void futexWakeAll(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

MachineConfig MachineConfig::fromEnvironment() {
  MachineConfig config;
  if (auto audio = environment("KLOPF_AUDIO"); !audio.empty()) config.audio = audio;
  config.tracePath = environment("KLOPF_TRACE");
  if (environment("KLOPF_CLOCK") == "virtual") config.clock = ClockMode::Virtual;
  return config;
}

// What a thread knows of the machine: its place on the emulated clock and its interrupt flag.
struct Machine::ThreadState {
  std::uint64_t machine = 0;
  EmuTime lag = 0;       // host time minus this thread's emulated time
  EmuTime last = 0;      // the thread's emulated time never runs backwards
  int cpuDepth = 0;      // >0 while this thread has interrupts disabled or runs a handler
  bool tuned = false;    // timer slack lowered for precise wake-ups
};

Machine::ThreadState& Machine::threadState() {
  thread_local ThreadState state;
  if (state.machine != id_) state = ThreadState{id_, 0, 0, 0, false};
  return state;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      id_(nextMachineId++),
      hostEpoch_(steadyNanos()),
      sink_(config_.clock == ClockMode::Virtual && (config_.audio.empty() || config_.audio == "sdl")
                ? host::makeNullAudioSink()  // a device cannot follow virtual time
                : host::makeAudioSink(config_.audio)),
      pit_(scheduler_, pic_),
      speaker_(pit_, mixer_) {
  if (!config_.tracePath.empty()) {
    trace_ = std::make_unique<PortTrace>(config_.tracePath);
    bus_.setTrace(trace_.get());
  }
  bus_.claim(0x20, 0x21, pic_);
  bus_.claim(0xA0, 0xA1, pic_);
  bus_.claim(0x40, 0x43, pit_);
  bus_.claim(0x61, 0x61, speaker_);
  vectors_[kTimerVector] = &Machine::biosTimerHandler;

  currentMachine = this;
  installDevices(*this);

  if (!isVirtual()) {
    interruptThread_ = std::thread([this] { interruptThreadLoop(); });
    if (sink_->pullsSamples()) {
      sink_->start([this](float* out, std::size_t frames) { pullAudio(out, frames); });
    } else {
      audioPumpThread_ = std::thread([this] { audioPumpLoop(); });
    }
  }
}

Machine::~Machine() {
  ThreadState& self = threadState();
  if (self.cpuDepth > 0) {  // switched off with interrupts disabled
    self.cpuDepth = 0;
    cpuMutex_.unlock();
  }
  {
    auto guard = lock();
    stopping_ = true;
  }
  eventWake_.notify_all();
  releaseHalted();
  if (interruptThread_.joinable()) interruptThread_.join();
  if (audioPumpThread_.joinable()) audioPumpThread_.join();
  finishAudio();
  Machine* me = this;
  currentMachine.compare_exchange_strong(me, nullptr);
}

Machine* Machine::current() { return currentMachine.load(); }

EmuTime Machine::hostNow() const { return steadyNanos() - hostEpoch_; }

EmuTime Machine::now() {
  if (isVirtual()) return virtualNow_.load();
  ThreadState& self = threadState();
  EmuTime t = hostNow() - std::clamp<EmuTime>(self.lag, 0, kMaxLag);
  if (t < self.last) t = self.last;
  self.last = t;
  return t;
}

void Machine::runDueEvents(EmuTime upTo) {
  while (scheduler_.runNext(upTo)) {
  }
}

void Machine::requestInterrupt(int line, EmuTime t) {
  pic_.request(line, t);
  if (!isVirtual()) eventWake_.notify_one();
}

// ---- Port access ----

void Machine::portOut(std::uint16_t port, std::uint8_t value) {
  const EmuTime t = now();
  {
    auto guard = lock();
    if (!isVirtual()) runDueEvents(t);
    bus_.write(port, value, t);
  }
  afterPortWrite();
}

std::uint8_t Machine::portIn(std::uint16_t port) {
  const EmuTime t = now();
  auto guard = lock();
  if (!isVirtual()) runDueEvents(t);
  return bus_.read(port, t);
}

void Machine::afterPortWrite() {
  // An end of interrupt, an unmasked line or a new timer rate may let a request through or
  // bring the next event forward.
  if (isVirtual()) {
    if (threadState().cpuDepth == 0) deliverPending();
    return;
  }
  wakeInterruptThread();
}

void Machine::wakeInterruptThread() {
  bool wake;
  {
    auto guard = lock();
    const auto next = scheduler_.nextTime();
    wake = pic_.hasDeliverable() || (next && *next < interruptThreadDeadline_);
  }
  if (wake) eventWake_.notify_one();
}

// ---- Interrupt vectors and the interrupt flag ----

InterruptHandler Machine::getIntVector(std::uint8_t number) const {
  auto guard = std::unique_lock<std::mutex>(busMutex_);
  return vectors_[number];
}

void Machine::setIntVector(std::uint8_t number, InterruptHandler handler) {
  auto guard = lock();
  vectors_[number] = handler;
}

void Machine::disableInterrupts() {
  ThreadState& self = threadState();
  if (self.cpuDepth++ == 0 && !isVirtual()) cpuMutex_.lock();
}

void Machine::enableInterrupts() {
  ThreadState& self = threadState();
  if (self.cpuDepth == 0) return;
  if (--self.cpuDepth > 0) return;
  if (isVirtual()) {
    deliverPending();
  } else {
    cpuMutex_.unlock();
    wakeInterruptThread();
  }
}

bool Machine::interruptsEnabled() const {
  return const_cast<Machine*>(this)->threadState().cpuDepth == 0;
}

// Takes every request the controllers let through and runs its handler, with the interrupt
// flag held. In real time this blocks while the program has interrupts disabled.
void Machine::deliverPending() {
  ThreadState& self = threadState();
  std::unique_lock<std::mutex> cpu(cpuMutex_, std::defer_lock);
  if (!isVirtual()) cpu.lock();
  for (;;) {
    Pic::Delivery delivery{};
    InterruptHandler handler = nullptr;
    {
      auto guard = lock();
      if (stopping_) return;
      if (!isVirtual()) runDueEvents(hostNow());
      auto taken = pic_.acknowledge();
      if (!taken) return;
      delivery = *taken;
      handler = vectors_[delivery.vector];
      if (!isVirtual()) self.lag = std::min(hostNow() - delivery.requestedAt, kMaxLag);
      if (trace_) trace_->interrupt(isVirtual() ? virtualNow_.load() : now(), delivery.vector, delivery.line);
    }
    self.cpuDepth = 1;
    if (handler != nullptr) handler();
    self.cpuDepth = 0;
    lastDeliveredAt_ = delivery.requestedAt;
    ++delivered_;
    releaseHalted();
  }
}

void Machine::releaseHalted() {
  ++haltWord_;
  if (halted_.load() > 0) futexWakeAll(haltWord_);
}

void Machine::biosTimerHandler() {
  Machine* machine = current();
  ++machine->biosTicks_;
  machine->portOut(kPicMasterCommand, kEndOfInterrupt);
}

// ---- Waiting ----

void Machine::delay(EmuTime duration) {
  if (duration <= 0) return;
  if (isVirtual()) {
    advanceVirtual(virtualNow_.load() + duration, threadState().cpuDepth == 0);
    return;
  }
  ThreadState& self = threadState();
  const EmuTime target = now() + duration;
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(target + hostEpoch_)));
  // The wait ends exactly `duration` later on the emulated clock, whatever the host overslept.
  self.lag = std::min(hostNow() - target, kMaxLag);
  self.last = std::max(self.last, target);
}

void Machine::waitForInterrupt() {
  if (isVirtual()) {
    const std::uint64_t seen = delivered_.load();
    const bool canDeliver = threadState().cpuDepth == 0;
    if (canDeliver) deliverPending();
    while (delivered_.load() == seen) {
      std::optional<EmuTime> next;
      {
        auto guard = lock();
        next = scheduler_.nextTime();
      }
      if (!next) {  // nothing will ever interrupt: let a millisecond pass instead of hanging
        advanceVirtual(virtualNow_.load() + kNanosPerMs, canDeliver);
        return;
      }
      advanceVirtual(std::max(*next, virtualNow_.load()), canDeliver);
      if (!canDeliver) return;
    }
    return;
  }
  ThreadState& self = threadState();
  if (self.cpuDepth > 0) {  // a halt with interrupts disabled would never end: let 1 ms pass
    delay(kNanosPerMs);
    return;
  }
  // The halted thread takes the next interrupt itself: it sleeps until the next device event
  // and delivers on its own, so a tick costs one wake-up, not two. The interrupt thread stays
  // as the backstop for interrupts that fall while the program is busy.
  if (!self.tuned) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    self.tuned = true;
  }
  const std::uint32_t seen = haltWord_.load();
  ++halted_;
  while (haltWord_.load() == seen) {
    std::optional<EmuTime> next;
    bool deliverable;
    {
      auto guard = lock();
      if (stopping_) break;
      runDueEvents(hostNow());
      deliverable = pic_.hasDeliverable();
      next = scheduler_.nextTime();
    }
    if (deliverable) {
      deliverPending();
      continue;
    }
    const EmuTime wait = next ? std::max<EmuTime>(*next - hostNow(), 0) : 100 * kNanosPerMs;
    if (wait > 0) futexWait(haltWord_, seen, wait);
  }
  --halted_;
  // The program goes on at the time of the interrupt that woke it.
  self.lag = std::min(hostNow() - lastDeliveredAt_.load(), kMaxLag);
}

void Machine::runUntil(EmuTime t) {
  if (isVirtual()) {
    advanceVirtual(t, threadState().cpuDepth == 0);
  } else if (t > now()) {
    delay(t - now());
  }
}

void Machine::advanceVirtual(EmuTime target, bool deliver) {
  for (;;) {
    {
      auto guard = lock();
      const auto next = scheduler_.nextTime();
      if (!next || *next > target) break;
      virtualNow_ = std::max(*next, virtualNow_.load());
      scheduler_.runNext(*next);
    }
    if (deliver) deliverPending();
  }
  virtualNow_ = std::max(target, virtualNow_.load());
  pumpVirtualAudio(false);
}

// ---- Sound ----

void Machine::pumpVirtualAudio(bool all) {
  constexpr std::int64_t kChunk = host::Mixer::kSampleRate / 20;  // write in 50 ms pieces
  auto guard = lock();
  const std::int64_t position = samplePosition(virtualNow_.load());
  if (!all && position - mixer_.mixedTo() < kChunk) return;
  mixer_.mixTo(position, mixBuffer_);
  sink_->write(mixBuffer_.data(), mixBuffer_.size());
}

void Machine::finishAudio() {
  if (audioFinished_) return;
  audioFinished_ = true;
  if (isVirtual()) {
    pumpVirtualAudio(true);
  } else if (!sink_->pullsSamples()) {
    auto guard = lock();
    mixer_.mixTo(samplePosition(hostNow() - kMaxLag), mixBuffer_);
    sink_->write(mixBuffer_.data(), mixBuffer_.size());
  }
  sink_->finish();
}

void Machine::audioPumpLoop() {
  std::vector<float> buffer;
  auto guard = lock();
  while (!stopping_) {
    const EmuTime upTo = hostNow() - kMaxLag;
    runDueEvents(upTo);
    mixer_.mixTo(samplePosition(upTo), buffer);
    sink_->write(buffer.data(), buffer.size());
    eventWake_.wait_for(guard, std::chrono::milliseconds(5));
  }
}

// Called from the audio device's thread: the mix runs the sink's latency behind the present,
// so every port write of the program (never older than kMaxLag) is still ahead of it.
void Machine::pullAudio(float* out, std::size_t frames) {
  auto guard = lock();
  const EmuTime host = hostNow();
  const std::int64_t newest = samplePosition(host - kMaxLag);
  const std::int64_t ideal = newest - sink_->latencyFrames();
  std::int64_t start = mixer_.mixedTo();
  if (start < ideal - host::Mixer::kSampleRate / 50 || start == 0) {
    mixer_.skipTo(std::max<std::int64_t>(ideal, start));  // after a stall: catch up
    start = mixer_.mixedTo();
  }
  runDueEvents(host - kMaxLag);
  const std::int64_t end = std::min<std::int64_t>(start + static_cast<std::int64_t>(frames), newest);
  mixer_.mixTo(end, mixBuffer_);
  std::fill(out, out + frames, 0.0f);
  std::copy(mixBuffer_.begin(), mixBuffer_.end(), out);
}

// ---- The interrupt thread (real time) ----

void Machine::interruptThreadLoop() {
  tuneForTimeliness();
  auto guard = lock();
  while (!stopping_) {
    runDueEvents(hostNow());
    if (pic_.hasDeliverable()) {
      guard.unlock();
      deliverPending();
      guard.lock();
      continue;
    }
    const auto next = scheduler_.nextTime();
    // While a thread is halted it takes the interrupts itself; wake only if it does not.
    const EmuTime grace = halted_.load() > 0 ? kNanosPerMs / 2 : 0;
    interruptThreadDeadline_ = next ? *next + grace : hostNow() + 100 * kNanosPerMs;
    eventWake_.wait_until(guard, std::chrono::steady_clock::time_point(
                                     std::chrono::nanoseconds(interruptThreadDeadline_ + hostEpoch_)));
  }
}

}  // namespace pc
