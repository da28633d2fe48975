#include "pc/machine.h"

#include "host/realtime/monotonic_clock.h"
#include "host/realtime/thread_timeliness.h"
#include "pc/keyboard.h"

#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace pc {
namespace {

std::atomic<Machine*> currentMachine{nullptr};
std::atomic<std::uint64_t> nextMachineId{1};

constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint16_t kPicMasterCommand = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

constexpr EmuTime kNever = INT64_MAX;
// How far the interrupt thread's alarm stands behind the next event while a thread sleeps that
// takes it: a sleeper that leaves sets it a period on before it rings, and it rings only for a
// sleeper that overslept this much.
constexpr EmuTime kBackstopGrace = kNanosPerMs / 4;
// How late a tick of a program at rest may run: a batch's first tick runs kRestBatch late, and
// a host that wakes later than that still stamps it with its own time up to this limit.
constexpr EmuTime kRestLagLimit = 2 * Machine::kRestBatch;

bool isInterruptControllerPort(std::uint16_t port) {
  return port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1;
}
// How long the audio device's pulls are watched for a mix that runs behind its place, and how
// far behind it may run before it catches up (a device that pulls on time once in a window
// shows no lag).
constexpr EmuTime kLagWindow = 250 * kNanosPerMs;
constexpr std::int64_t kTolerableLag = host::Mixer::kSampleRate / 1000;  // 1 ms

timespec toTimespec(std::int64_t nanos) {
  return timespec{static_cast<time_t>(nanos / kNanosPerSecond), static_cast<long>(nanos % kNanosPerSecond)};
}

// The waits sleep on a bare futex until a monotonic time in nanoseconds (kNever: no timeout).
// (std::atomic::wait spins with sched_yield first, which costs a core a few per cent at 1000
// interrupts a second.)
void futexWaitUntil(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::int64_t monotonicNanos) {
  timespec deadline = toTimespec(monotonicNanos);
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, seen,
          monotonicNanos == kNever ? nullptr : &deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}
void futexWakeAll(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// A timer file on the host's monotonic clock: any thread may set it earlier, later or off
// without waking the interrupt thread that sleeps on it, so the backstop follows the sleepers
// at the cost of a system call, not of a context switch.
class Machine::BackstopTimer {
 public:
  BackstopTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
    if (fd_ < 0) std::fprintf(stderr, "klopf: no timer file, the interrupt thread polls\n");
  }
  ~BackstopTimer() {
    if (fd_ >= 0) close(fd_);
  }
  BackstopTimer(const BackstopTimer&) = delete;
  BackstopTimer& operator=(const BackstopTimer&) = delete;

  // Rings at a monotonic time in nanoseconds (at once if it has passed); 0 switches it off.
  void ringAt(std::int64_t monotonicNanos) {
    if (fd_ < 0) return;
    itimerspec setting{};
    setting.it_value = toTimespec(monotonicNanos);
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &setting, nullptr);
  }
  // Sleeps until it rings (or returns early; the caller looks again either way).
  void wait() {
    std::uint64_t rings = 0;
    if (fd_ < 0 || read(fd_, &rings, sizeof rings) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  int fd_;
};

MachineConfig MachineConfig::fromEnvironment() {
  MachineConfig config;
  if (auto audio = environment("KLOPF_AUDIO"); !audio.empty()) config.audio = audio;
  config.tracePath = environment("KLOPF_TRACE");
  const std::string clock = environment("KLOPF_CLOCK");
  if (clock == "virtual") {
    config.clock = ClockMode::Virtual;
  } else if (!clock.empty() && clock != "real") {
    std::fprintf(stderr, "klopf: unknown KLOPF_CLOCK \"%s\"; using real\n", clock.c_str());
  }
  return config;
}

// What a thread knows of the machine: its place on the emulated clock and its interrupt flag.
struct Machine::ThreadState {
  std::uint64_t machine = 0;
  // Once the thread goes on from a wait or runs a handler, its emulated time stands at the time
  // of the event it goes on from (`last`) while it computes, and follows the host clock only
  // where it would trail it by more than lagLimit; until then it is the host's present.
  bool held = false;
  // The thread's emulated time: it rises with the thread's waits and the host clock, and a
  // handler sets it back to its request's time while it runs.
  EmuTime last = 0;
  int cpuDepth = 0;      // >0 while this thread has interrupts disabled or runs a handler
  bool inHandler = false;  // runs a handler: its flag belongs to the delivery
  bool tuned = false;    // timer slack lowered for precise wake-ups
  bool takesInterrupts = false;  // in a wait or delivery that looks for due work before it sleeps
  bool sleeping = false;         // counted among the machine's sleepers
  bool handlerTouchedDevice = false;  // a handler accessed a port besides the interrupt controllers'
  EmuTime lagLimit = kMaxThreadLag;  // larger while ticks of a program at rest run late
};

Machine::ThreadState& Machine::threadState() {
  thread_local ThreadState state;
  if (state.machine != id_) state = ThreadState{.machine = id_};
  return state;
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      id_(nextMachineId++),
      hostEpoch_(host::monotonicNanos()),
      trace_(config_.tracePath.empty() ? nullptr : std::make_unique<PortTrace>(config_.tracePath)),
      sink_(config_.clock == ClockMode::Virtual && !host::isFileOrNullAudio(config_.audio)
                ? host::makeNullAudioSink()  // a device cannot follow virtual time
                : host::makeAudioSink(config_.audio, config_.reportAudioFailure)),
      pit_(scheduler_, pic_),
      speaker_(pit_, mixer_) {
  if (trace_) bus_.setTrace(trace_.get());
  bus_.claim(0x20, 0x21, pic_);
  bus_.claim(0xA0, 0xA1, pic_);
  bus_.claim(0x40, 0x43, pit_);
  bus_.claim(0x61, 0x61, speaker_);
  vectors_[kTimerVector] = &Machine::biosTimerHandler;

  currentMachine = this;
  installDevices(*this);

  if (!isVirtual()) {
    backstop_ = std::make_unique<BackstopTimer>();
    interruptThread_ = std::thread([this] { interruptThreadLoop(); });
    if (host::PulledAudioSink* device = sink_->pulled()) {
      // A resting device wakes before a sound changes, and the mix stands at its place by then.
      mixer_.setChangeHook([this, device] {
        if (device->resting()) keepAudioUp(hostNow());
        device->soundComing();
      });
      device->start([this](float* out, std::size_t frames) { return pullAudio(out, frames); },
                    [this] {
                      auto guard = lock();
                      const EmuTime host = hostNow();
                      runDueEvents(host - kMaxLag);
                      watchForDueWork();
                      keepAudioUp(host);
                    });
    } else {
      audioPumpThread_ = std::thread([this] { audioPumpLoop(); });
    }
  }
}

Machine::~Machine() {
  switchOff();
  finishAudio();
  Machine* me = this;
  currentMachine.compare_exchange_strong(me, nullptr);
}

void Machine::switchOff() {
  ThreadState& self = threadState();
  if (self.cpuDepth > 0) {  // switched off with interrupts disabled
    self.cpuDepth = 0;
    cpuMutex_.unlock();
  }
  {
    auto guard = lock();
    stopping_ = true;
    if (backstop_) setBackstop(hostNow());
    wakeSleepers();
  }
  pumpWake_.notify_all();
  if (interruptThread_.joinable()) interruptThread_.join();
  if (audioPumpThread_.joinable()) audioPumpThread_.join();
}

Machine* Machine::current() { return currentMachine.load(); }

EmuTime Machine::hostNow() const { return host::monotonicNanos() - hostEpoch_; }

EmuTime Machine::now() {
  if (isVirtual()) return virtualNow_.load();
  ThreadState& self = threadState();
  self.last = std::max(self.last, self.held ? hostNow() - self.lagLimit : hostNow());
  return self.last;
}

// The host's time spent between a wait and the next port access (the loop's pass, a bus lock
// that another thread holds, a device's mix, a late wake-up) is none of the program's: as on
// the virtual clock, what the program does after a wait happens at the wait's end.
void Machine::goOnFrom(EmuTime at) {
  ThreadState& self = threadState();
  self.held = true;
  self.last = std::max(self.last, at);
}

EmuTime Machine::atHostTime(std::int64_t monotonicNanos) {
  const EmuTime present = now();
  if (isVirtual()) return present;
  return std::clamp<EmuTime>(monotonicNanos - hostEpoch_, 0, present);
}

EmuTime Machine::soundLead() const {
  if (isVirtual()) return 0;
  // A fed sink (a file, nothing) takes the sound as it is mixed.
  const host::PulledAudioSink* device = sink_->pulled();
  const int frames = device != nullptr ? device->latencyFrames() : 0;
  return kMaxLag + EmuTime{frames} * kNanosPerSecond / host::Mixer::kSampleRate;
}

// Events held back for a sleeper are its own: raised by another thread they would come all at
// once, and every tick but the first would find its request still pending and be lost.
void Machine::runDueEvents(EmuTime upTo) {
  if (!threadState().sleeping) upTo = std::min(upTo, heldEventsFrom_ - 1);
  while (scheduler_.runNext(upTo)) {
  }
}

EmuTime Machine::nextEventTime() const { return scheduler_.nextTime().value_or(kNever); }

void Machine::requestInterrupt(int line, EmuTime t) {
  pic_.request(line, t);
  watchForDueWork();
}

// Real time, after anything that may bring work forward (a request, an end of interrupt, an
// unmasked line, a new timer rate): makes sure a thread wakes for it in time. A thread that
// takes interrupts looks again itself before it sleeps.
void Machine::watchForDueWork() {
  if (isVirtual() || threadState().takesInterrupts) return;
  const bool deliverable = pic_.hasDeliverable();
  const EmuTime next = nextEventTime();
  if (sleepers_.load() > 0) {
    // A sleeper holding ticks back also wakes for a new event before its wake-up.
    const bool beforeHeldWakeUp =
        heldEventsFrom_ != kNever && scheduler_.secondTime().value_or(kNever) < sleepersWakeAt_;
    if (deliverable || next < sleepersCover_ || beforeHeldWakeUp) wakeSleepers();
  } else {
    const EmuTime due = deliverable ? hostNow() : next;
    if (due < backstopAt_) setBackstop(due);
  }
}

void Machine::setBackstop(EmuTime at) {
  if (at == backstopAt_) return;
  backstopAt_ = at;
  backstop_->ringAt(at == kNever ? 0 : std::max<std::int64_t>(at + hostEpoch_, 1));
}

// ---- Port access ----

void Machine::portOut(std::uint16_t port, std::uint8_t value) {
  const EmuTime t = now();
  noteHandlerAccess(port);
  {
    auto guard = lock();
    if (!isVirtual()) runDueEvents(t);
    bus_.write(port, value, t);
    watchForDueWork();
  }
  afterPortWrite();
}

std::uint8_t Machine::portIn(std::uint16_t port) {
  const EmuTime t = now();
  noteHandlerAccess(port);
  auto guard = lock();
  if (!isVirtual()) runDueEvents(t);
  const std::uint8_t value = bus_.read(port, t);
  watchForDueWork();
  return value;
}

// A handler that reaches a device besides the interrupt controllers may be heard: the ticks of
// a program at rest then run on time again.
void Machine::noteHandlerAccess(std::uint16_t port) {
  ThreadState& self = threadState();
  if (self.inHandler && !isInterruptControllerPort(port)) self.handlerTouchedDevice = true;
}

void Machine::afterPortWrite() {
  // Virtual time: an end of interrupt or an unmasked line may let a request through now.
  if (isVirtual() && threadState().cpuDepth == 0) deliverPending();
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
  // A handler runs with the flag held by its delivery; its own enable (as after an STI without
  // a CLI before) cannot give that up.
  const int floor = self.inHandler ? 1 : 0;
  if (self.cpuDepth <= floor) return;
  if (--self.cpuDepth > 0) return;
  if (isVirtual()) {
    deliverPending();
  } else {
    cpuMutex_.unlock();
    auto guard = lock();
    watchForDueWork();
  }
}

bool Machine::interruptsEnabled() const {
  return const_cast<Machine*>(this)->threadState().cpuDepth == 0;
}

// Takes every request the controllers let through and runs its handler, with the interrupt
// flag held. In real time this blocks while the program has interrupts disabled.
// `runEvents`: raise the device events that have fallen due first (a sleeper that takes
// interrupts runs them itself, one at a time).
void Machine::deliverPending(bool runEvents, bool justOne) {
  ThreadState& self = threadState();
  std::unique_lock<std::mutex> cpu(cpuMutex_, std::defer_lock);
  if (!isVirtual()) cpu.lock();
  for (;;) {
    Pic::Delivery delivery{};
    InterruptHandler handler = nullptr;
    // A handler runs at its request's time; the thread it interrupts goes on at its own time
    // afterwards (a sleeper that woke late runs the ticks past its wait's end and still ends it
    // at its time).
    const ThreadState interrupted = self;
    {
      auto guard = lock();
      if (stopping_) return;
      if (!isVirtual() && runEvents) runDueEvents(hostNow());
      if (!runEvents && eventDueBeforeRequest()) return;
      auto taken = pic_.acknowledge();
      if (!taken) return;
      delivery = *taken;
      handler = vectors_[delivery.vector];
      if (!isVirtual()) {
        self.held = true;
        self.last = delivery.requestedAt;
      }
      if (trace_) trace_->interrupt(isVirtual() ? virtualNow_.load() : now(), delivery.vector, delivery.line);
    }
    self.cpuDepth = 1;
    self.inHandler = true;
    // Before the handler: a waiter that sees what the handler changes goes on from this time,
    // never from the tick before it.
    lastDeliveredAt_ = delivery.requestedAt;
    const bool touchedBefore = self.handlerTouchedDevice;
    if (handler != nullptr) handler();
    if (delivery.line != 0) self.handlerTouchedDevice = touchedBefore;  // what counts is the timer's
    self.inHandler = false;
    self.cpuDepth = 0;
    self.held = interrupted.held;
    self.last = interrupted.last;
    ++delivered_;
    wakeSleepers();
    if (justOne) return;
  }
}

// A sleeper takes the requests in the order of the clock: one made after an event that fell due
// and is not raised yet (a key after ticks held back) waits for it, or its handler's port
// access would raise the event then.
bool Machine::eventDueBeforeRequest() const {
  const EmuTime next = nextEventTime();
  const auto requestedAt = pic_.deliverableRequestTime();
  return requestedAt && next <= hostNow() && *requestedAt > next;
}

void Machine::wakeSleepers() {
  ++wakeWord_;
  // A sleeper that delivers need not wake itself.
  if (sleepers_.load() > (threadState().sleeping ? 1 : 0)) futexWakeAll(wakeWord_);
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
  if (self.cpuDepth > 0) {  // interrupts disabled: a plain sleep
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(target + hostEpoch_)));
  } else {  // interrupts enabled: the sleep takes the ticks that fall in it, as a halt does
    // Ticks that only count run at the end, late by up to the whole wait, at their own times.
    const EmuTime lagLimit = self.lagLimit;
    self.lagLimit = std::max(lagLimit, kRestLagLimit + duration);
    sleepTakingInterrupts(target, WakeGoal{});
    self.lagLimit = lagLimit;
  }
  // The wait ends exactly `duration` later on the emulated clock, whatever the host overslept.
  goOnFrom(target);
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
  sleepTakingInterrupts(kNever, WakeGoal{.anyInterrupt = true});
  // The program goes on at the time of the interrupt that woke it.
  goOnFrom(lastDeliveredAt_.load());
}

void Machine::waitUntil(bool (*condition)(), std::optional<std::uint32_t> quietTicks) {
  if (isVirtual() || threadState().cpuDepth > 0) {
    while (!condition()) waitForInterrupt();
    return;
  }
  if (condition()) return;
  ThreadState& self = threadState();
  // The quiet ticks run late by up to their span: stamped with their own times all the same.
  self.lagLimit = kRestLagLimit + static_cast<EmuTime>(quietTicks.value_or(0)) * kNanosPerMs;
  sleepTakingInterrupts(kNever, WakeGoal{.condition = condition, .quietTicks = quietTicks});
  self.lagLimit = kMaxThreadLag;
  goOnFrom(lastDeliveredAt_.load());
}

bool Machine::inputWaiting() const {
  const auto* keyboard = find<Keyboard>();
  return keyboard == nullptr || keyboard->inputWaiting();
}

void Machine::waitForInput() {
  if (isVirtual() || threadState().cpuDepth > 0) {
    while (!inputWaiting()) waitForInterrupt();
    return;
  }
  if (inputWaiting()) return;
  ThreadState& self = threadState();
  self.lagLimit = kRestLagLimit;
  sleepTakingInterrupts(kNever, WakeGoal{.atRest = true});
  self.lagLimit = kMaxThreadLag;
  goOnFrom(lastDeliveredAt_.load());
}

// Real time, interrupts enabled: sleeps until host time `until` or until the goal is reached,
// waking at every device event on the way to run it and deliver what it raises on this thread.
// Events that fell due while it slept run one at a time, each interrupt taken before the next
// is raised, so a late wake-up loses no tick. While it sleeps the interrupt thread's alarm
// stands a grace behind its wake-up, and leaving sets it again without waking that thread: a
// tick costs one wake-up, and an interrupt that falls while the program is busy still comes
// within a grace. While the timer's tick is the next event and its handler only counts, the
// sleeper holds the ticks up to the next other event and runs those that fell due when it
// wakes: a delay at its end, a wait loop that knows its quiet ticks on the tick that may end it,
// one that does not kWaitBatch after the next tick, a program at rest kRestBatch after it.
void Machine::sleepTakingInterrupts(EmuTime until, const WakeGoal& goal) {
  ThreadState& self = threadState();
  if (!self.tuned) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    self.tuned = true;
  }
  const std::uint64_t seen = delivered_.load();
  const auto reached = [&] {
    if (goal.anyInterrupt) return delivered_.load() != seen;
    if (goal.condition != nullptr) return goal.condition();
    return goal.atRest && inputWaiting();
  };
  // A plain wait (a delay) ends only at its time.
  const bool endsOnlyAtItsTime = !goal.anyInterrupt && goal.condition == nullptr && !goal.atRest;
  bool ticksUnheard = !goal.anyInterrupt;
  self.takesInterrupts = true;
  auto guard = lock();
  // The tick after which the condition may hold first (kNever: not known).
  const EmuTime quietUntil =
      goal.quietTicks ? pit_.channel0InterruptAfter(*goal.quietTicks).value_or(kNever) : kNever;
  ++sleepers_;
  self.sleeping = true;
  for (;;) {
    // Read before looking, so that a delivery or a call after the look ends the sleep at once.
    const std::uint32_t word = wakeWord_.load();
    if (stopping_) break;
    if (pic_.hasDeliverable() && !eventDueBeforeRequest()) {
      guard.unlock();
      self.handlerTouchedDevice = false;
      deliverPending(false, !goal.atRest);
      if (self.handlerTouchedDevice) ticksUnheard = false;
      // At rest the ticks that fell due are all run first: none of them can bring input.
      const bool done = !goal.atRest && reached();
      guard.lock();
      if (done) break;
      continue;
    }
    const EmuTime host = hostNow();
    if (scheduler_.runNext(host)) continue;
    if (reached()) break;  // also after a delivery by another thread
    if (host >= until) break;
    const EmuTime next = nextEventTime();
    EmuTime wakeAt = std::min(next, until);
    heldEventsFrom_ = kNever;
    if (ticksUnheard && next != kNever && next == pit_.channel0InterruptAfter(0) && sleepers_.load() == 1) {
      // The ticks are held up to the next other event (the end of a sound card's transfer).
      // A wait that knows its quiet ticks wakes when the tick falls that may end it, so that
      // what follows starts on that tick's time as the host sees it.
      const EmuTime batchEnd = endsOnlyAtItsTime         ? until
                               : quietUntil != kNever ? std::max(next, quietUntil)
                                                      : next + (goal.atRest ? kRestBatch : kWaitBatch);
      wakeAt = std::min({batchEnd, until, scheduler_.secondTime().value_or(kNever)});
      heldEventsFrom_ = next;
    }
    sleepersCover_ = next;
    sleepersWakeAt_ = wakeAt;
    if (wakeAt != kNever && backstopAt_ < wakeAt + kBackstopGrace) setBackstop(wakeAt + kBackstopGrace);
    guard.unlock();
    futexWaitUntil(wakeWord_, word, wakeAt == kNever ? kNever : wakeAt + hostEpoch_);
    guard.lock();
  }
  --sleepers_;
  heldEventsFrom_ = kNever;
  self.sleeping = false;
  self.takesInterrupts = false;
  const EmuTime next = nextEventTime();
  if (sleepers_.load() > 0) {
    if (pic_.hasDeliverable() || next < sleepersCover_) wakeSleepers();
  } else if (!stopping_) {
    sleepersWakeAt_ = 0;
    setBackstop(pic_.hasDeliverable() ? hostNow() : next == kNever ? kNever : next + kBackstopGrace);
  }
}

void Machine::runUntil(EmuTime t) {
  if (isVirtual()) {
    advanceVirtual(t, threadState().cpuDepth == 0);
  } else if (t > now()) {
    delay(t - now());
  }
}

// The mix follows the clock: at the end of every wait, and within a long one (a long gap in a
// script) every second of sound, at an event or through a stretch without any, so that
// memory never holds more than a second of sound whatever the wait's length.
namespace {
constexpr std::int64_t kShortestPiece = host::Mixer::kSampleRate / 20;  // written in pieces of 50 ms at least
}  // namespace

void Machine::advanceVirtual(EmuTime target, bool deliver) {
  constexpr EmuTime kLongestStretch = 1000 * kNanosPerMs;
  constexpr std::int64_t kLongestPiece = host::Mixer::kSampleRate;
  for (;;) {
    {
      auto guard = lock();
      const auto next = scheduler_.nextTime();
      if (!next || *next > target) break;
      virtualNow_ = std::max(*next, virtualNow_.load());
      scheduler_.runNext(*next);
    }
    if (deliver) deliverPending();
    pumpVirtualAudio(kLongestPiece);
  }
  while (virtualNow_.load() + kLongestStretch < target) {
    virtualNow_ = virtualNow_.load() + kLongestStretch;
    pumpVirtualAudio(kLongestPiece);
  }
  virtualNow_ = std::max(target, virtualNow_.load());
  pumpVirtualAudio(kShortestPiece);
}

// ---- Sound ----

void Machine::pumpVirtualAudio(std::int64_t atLeast) {
  auto guard = lock();
  const std::int64_t position = samplePosition(virtualNow_.load());
  if (position - mixer_.mixedTo() < atLeast) return;
  mixer_.mixTo(position, mixBuffer_);
  sink_->fed()->write(mixBuffer_.data(), mixBuffer_.size());  // virtual time has a fed sink
}

void Machine::finishAudio() {
  if (audioFinished_) return;
  audioFinished_ = true;
  if (isVirtual()) {
    pumpVirtualAudio(0);
  } else if (host::FedAudioSink* fed = sink_->fed()) {
    auto guard = lock();
    mixer_.mixTo(samplePosition(hostNow() - kMaxThreadLag), mixBuffer_);
    fed->write(mixBuffer_.data(), mixBuffer_.size());
  }
  sink_->finish();
}

void Machine::replaceAudioSink(std::unique_ptr<host::FedAudioSink> sink) {
  if (!isVirtual()) throw std::logic_error("the audio sink can be replaced in virtual time only");
  pumpVirtualAudio(true);
  auto guard = lock();
  sink_->finish();
  sink_ = std::move(sink);
}

// Feeds a file or the null sink in real time. Nobody listens to these while they are written,
// so the pump wakes only every 100 ms, not at an audio device's pace.
void Machine::audioPumpLoop() {
  std::vector<float> buffer;
  auto guard = lock();
  while (!stopping_) {
    const EmuTime upTo = hostNow() - kMaxThreadLag;
    runDueEvents(upTo);
    watchForDueWork();
    mixer_.mixTo(samplePosition(upTo), buffer);
    sink_->fed()->write(buffer.data(), buffer.size());
    pumpWake_.wait_for(guard, std::chrono::milliseconds(100));
  }
}

// While the device rests, the mix moves on without sound, so that it stands a lead behind the
// present when the next sound comes, as it does while the device plays.
void Machine::keepAudioUp(EmuTime host) {
  const std::int64_t ideal = samplePosition(host - kMaxLag) - sink_->pulled()->latencyFrames();
  if (mixer_.mixedTo() < ideal) mixer_.skipTo(ideal);
}

// Called from the audio device's feeder thread: the mix runs the sink's latency behind the present,
// so the port writes of the program (which trail the host by at most kMaxThreadLag) are
// still ahead of it at the device's pace.
std::size_t Machine::pullAudio(float* out, std::size_t frames) {
  auto guard = lock();
  const EmuTime host = hostNow();
  const std::int64_t newest = samplePosition(host - kMaxLag);
  const std::int64_t ideal = newest - sink_->pulled()->latencyFrames();
  std::int64_t start = mixer_.mixedTo();
  if (start < ideal - host::Mixer::kSampleRate / 50 || start == 0) {
    mixer_.skipTo(std::max<std::int64_t>(ideal, start));  // after a stall: catch up
    start = mixer_.mixedTo();
  }
  // A shorter stall of the device (or of the machine, as a sound font's loading) leaves the mix
  // behind the place it should run at, and every later sound that much later. A lag that every
  // pull of a window shows is no jitter of the device: the mix catches up by that much.
  leastBehind_ = std::min(leastBehind_, ideal - start);
  if (host - windowStart_ >= kLagWindow) {
    if (leastBehind_ > kTolerableLag) {
      mixer_.skipTo(start + leastBehind_);
      start = mixer_.mixedTo();
    }
    leastBehind_ = INT64_MAX;
    windowStart_ = host;
  }
  runDueEvents(host - kMaxLag);
  watchForDueWork();
  // The mix never runs ahead of what the program may still write. A device whose clock runs a
  // little fast against the host's asks for a sample more now and then: the last one is held
  // for it (a zero there would click in a sounding drum).
  const std::int64_t end = std::min<std::int64_t>(start + static_cast<std::int64_t>(frames), newest);
  mixer_.mixTo(end, mixBuffer_);
  std::copy(mixBuffer_.begin(), mixBuffer_.end(), out);
  if (!mixBuffer_.empty()) lastSample_ = mixBuffer_.back();
  std::fill(out + mixBuffer_.size(), out + frames, lastSample_);
  return mixBuffer_.size();
}

// ---- The interrupt thread (real time) ----

void Machine::interruptThreadLoop() {
  host::tuneThreadForTimeliness();
  threadState().takesInterrupts = true;
  auto guard = lock();
  while (!stopping_) {
    runDueEvents(hostNow());
    if (pic_.hasDeliverable()) {
      guard.unlock();
      deliverPending();
      guard.lock();
      continue;
    }
    const EmuTime next = nextEventTime();
    if (sleepers_.load() > 0) {
      // The sleepers take the next event themselves; a handler of ours may have brought it forward.
      if (next < sleepersCover_) wakeSleepers();
      setBackstop(next == kNever ? kNever : std::max(next, sleepersWakeAt_) + kBackstopGrace);
    } else {
      setBackstop(next);
    }
    guard.unlock();
    backstop_->wait();
    guard.lock();
  }
}

}  // namespace pc
