#pragma once
// The emulated PC: port bus, interrupt controllers, interval timer, speaker, memory and the
// further devices installed on it, one clock, and the mixer their sound goes to.
//
// Threads meet here and only here. The bus lock (lock()) guards every device, the scheduler
// and the mixer; each port access is one locked step, as an I/O instruction is indivisible.
// The processor's interrupt flag is a second lock: the program holds it between
// disableInterrupts() and enableInterrupts(), and interrupt delivery holds it while a handler
// runs, so delivery waits while the program has interrupts disabled and a handler's own
// disable/enable pairs nest inside its delivery.
//
// Real time: whoever waits takes the interrupts. A thread halted in waitForInterrupt() or
// sleeping in delay() with interrupts enabled sleeps until the next device event (a timer
// period ending), runs it and delivers the interrupts that result itself, so a tick costs one
// host wake-up. The interrupt thread is the backstop for interrupts that fall while the program
// is busy: its alarm stands at the next event while nobody waits and a grace behind it while
// someone does, and a thread that stops waiting sets it again without waking it.
// A thread's emulated time after a wait is the time of the event that ended it (a handler's:
// its request's time) and stands there while the thread computes, as on the virtual clock; it
// follows the host clock only where it would trail it by more than kMaxThreadLag. So neither
// the host's jitter nor its time between two waits reaches the sound: a step starts exactly on
// its tick, or at the end of the wait before it.
// Virtual time: no thread; waits advance the clock from event to event and run the handlers
// on the calling thread.

#include <atomic>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/audio/mixer.h"
#include "pc/emu_time.h"
#include "pc/machine_config.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/port_trace.h"
#include "pc/scheduler.h"
#include "pc/speaker.h"

namespace pc {

using InterruptHandler = void (*)();

// A device or helper that the machine owns besides its core chips.
class Component {
 public:
  virtual ~Component() = default;
};

class Machine {
 public:
  // How far behind the host clock the mix of an audio device may reach at most. With the
  // device's headroom it is how late a write of the program may come and still land on its
  // sample: the program goes on from a wait at its event's time as soon as the host wakes it.
  static constexpr EmuTime kMaxLag = host::kMixLagNanos;
  // How far a thread's emulated time may trail the host clock in real time (a host that woke it
  // late, the time it computed since its last wait); a file is mixed up to this lag.
  static constexpr EmuTime kMaxThreadLag = 4 * kNanosPerMs;
  // While a wait loop's condition is not met, only the timer counts and the loop does not say
  // how many ticks cannot end it, its ticks run in batches, the first this late: one or two
  // ticks a wake-up, each at its own time.
  static constexpr EmuTime kWaitBatch = 1 * kNanosPerMs;

  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Stops the machine's own threads (the destructor does it too). Whoever hands the machine
  // out calls it first, so that a handler still running on the interrupt thread finds it.
  void switchOff();

  // The machine switched on last and still on, or nullptr. The program has one at a time; a
  // test may build the next before the last is switched off.
  static Machine* current();

  // --- What the processor does ---
  void portOut(std::uint16_t port, std::uint8_t value);
  std::uint8_t portIn(std::uint16_t port);
  InterruptHandler getIntVector(std::uint8_t number) const;
  void setIntVector(std::uint8_t number, InterruptHandler handler);
  void disableInterrupts();
  void enableInterrupts();
  bool interruptsEnabled() const;
  // Waits `duration` of emulated time; works with interrupts disabled (inside a handler).
  void delay(EmuTime duration);
  // The processor's halt: returns once the next interrupt has been handled.
  void waitForInterrupt();
  // The halt in a wait loop: returns once `condition` holds (at once if it holds already),
  // looking at it after every interrupt, as `while (!condition()) waitForInterrupt();` does;
  // in real time the caller is not woken for the interrupts after which it does not hold.
  // `quietTicks`: the caller knows that it cannot hold after any of the timer's next that many
  // ticks (a countdown of the timer's ticks that stands at quietTicks + 1), so while they only
  // count they are run late in one batch, when the tick falls that may end the wait; without
  // it, the ticks run in batches kWaitBatch late.
  void waitUntil(bool (*condition)(), std::optional<std::uint32_t> quietTicks = std::nullopt);
  // The halt of a program at rest: returns once a key or a mouse event waits in the keyboard
  // controller. No timer tick can bring one, so in real time the ticks that only count (their
  // handlers touch nothing but the interrupt controller) are run in batches, each at its own
  // emulated time, kRestBatch apart; a key ends the wait at once (the ticks held back run
  // first, at most a batch of them).
  void waitForInput();
  static constexpr EmuTime kRestBatch = 100 * kNanosPerMs;

  // The calling thread's emulated present.
  EmuTime now();
  // The emulated time of a moment on the host's monotonic clock (nanoseconds) that has passed,
  // such as a byte's arrival from a device: never later than now(); in virtual time now().
  EmuTime atHostTime(std::int64_t monotonicNanos);
  // The other way: the host's monotonic time of emulated time `t`; in virtual time `t` itself.
  std::int64_t hostTimeOf(EmuTime t) const { return isVirtual() ? t : t + hostEpoch_; }
  // How long after its emulated moment a sound leaves for the device: kMaxLag and the sink's
  // latency (0 in virtual time).
  EmuTime soundLead() const;
  bool isVirtual() const { return config_.clock == ClockMode::Virtual; }

  // Virtual time: advances to `t`, delivering the interrupts that fall due (drivers of scripts).
  void runUntil(EmuTime t);
  // Sends the sound made up to now to the sink and completes it (file header, device close).
  void finishAudio();
  // Virtual time: the sound made up to now goes to the sink in force, which is completed; from
  // now on the sound goes to `sink` (a recording that starts at this moment).
  void replaceAudioSink(std::unique_ptr<host::FedAudioSink> sink);

  // --- What devices and their owners use; call the accessors under lock() ---
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(busMutex_); }
  PortBus& bus() { return bus_; }
  Scheduler& scheduler() { return scheduler_; }
  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  Memory& memory() { return memory_; }
  host::Mixer& mixer() { return mixer_; }
  PortTrace* trace() { return trace_.get(); }
  const MachineConfig& config() const { return config_; }

  // Takes ownership of a further device; find<T>() gives it back to whoever needs it.
  template <class T>
  T& add(std::unique_ptr<T> component) {
    T& ref = *component;
    components_.push_back(std::move(component));
    return ref;
  }
  // The program asks on every pass of its loop (the keyboard), so each thread remembers the
  // answer for the machine it asked last; a component stays until its machine goes.
  template <class T>
  T* find() const {
    thread_local std::uint64_t foundOn = 0;
    thread_local T* found = nullptr;
    if (foundOn == id_) return found;
    for (const auto& c : components_) {
      if (auto* p = dynamic_cast<T*>(c.get())) {
        foundOn = id_;
        found = p;
        return p;
      }
    }
    return nullptr;
  }

  // Interrupt line edge from a device (under lock()).
  void requestInterrupt(int line, EmuTime t);

  std::uint32_t biosTicks() const { return biosTicks_.load(); }
  std::uint64_t interruptsDelivered() const { return delivered_.load(); }

 private:
  struct ThreadState;
  class BackstopTimer;
  ThreadState& threadState();
  EmuTime hostNow() const;
  // Real time: the calling thread goes on from a wait at `at`.
  void goOnFrom(EmuTime at);

  // Under the bus lock:
  void runDueEvents(EmuTime upTo);
  EmuTime nextEventTime() const;
  void watchForDueWork();
  void setBackstop(EmuTime at);

  // What ends a sleep that takes interrupts besides its time: any interrupt, or a condition
  // after an interrupt; `atRest`: the ticks may be run late (waitForInput).
  struct WakeGoal {
    bool anyInterrupt = false;
    bool (*condition)() = nullptr;
    bool atRest = false;
    // The condition cannot hold after the timer's next that many ticks; nothing: not known.
    std::optional<std::uint32_t> quietTicks{};
  };

  // `justOne`: returns after the first handler (a sleeper looks at its goal after each).
  void deliverPending(bool runEvents = true, bool justOne = false);
  void afterPortWrite();
  bool inputWaiting() const;
  bool eventDueBeforeRequest() const;
  void noteHandlerAccess(std::uint16_t port);
  void sleepTakingInterrupts(EmuTime until, const WakeGoal& goal);
  void wakeSleepers();

  void advanceVirtual(EmuTime target, bool deliver);
  // Mixes up to the present and writes it to the sink once `atLeast` samples are waiting.
  void pumpVirtualAudio(std::int64_t atLeast);
  void interruptThreadLoop();
  void audioPumpLoop();
  std::size_t pullAudio(float* out, std::size_t frames);
  void keepAudioUp(EmuTime host);  // under lock()

  static void biosTimerHandler();

  const MachineConfig config_;
  const std::uint64_t id_;
  const std::int64_t hostEpoch_;

  mutable std::mutex busMutex_;
  std::mutex cpuMutex_;  // held while the processor's interrupt flag is clear
  std::condition_variable pumpWake_;       // the audio pump's sleep, cut short at switch-off
  std::unique_ptr<BackstopTimer> backstop_;  // the interrupt thread's alarm (real time)

  host::Mixer mixer_;
  std::unique_ptr<PortTrace> trace_;  // before the sink: a trace that fails opens no device
  std::unique_ptr<host::AudioSink> sink_;
  Memory memory_;
  Scheduler scheduler_;
  PortBus bus_;
  Pic pic_;
  Pit pit_;
  Speaker speaker_;
  std::array<InterruptHandler, 256> vectors_{};
  std::vector<std::unique_ptr<Component>> components_;

  std::atomic<EmuTime> virtualNow_{0};
  std::atomic<std::uint32_t> biosTicks_{0};
  std::atomic<std::uint64_t> delivered_{0};
  // Threads sleeping in a wait that takes interrupts sleep on the wake word; it changes after
  // every delivery and whenever work falls due that they must look at.
  std::atomic<std::uint32_t> wakeWord_{0};
  std::atomic<int> sleepers_{0};           // changed under the bus lock
  EmuTime sleepersCover_ = 0;              // under the bus lock: the sleepers wake for events up to it
  EmuTime backstopAt_ = 0;                 // under the bus lock: when the alarm rings
  EmuTime sleepersWakeAt_ = 0;             // under the bus lock: when the sleepers wake at the latest
  // Under the bus lock: the events from this time on are left to a sleeper that batches them,
  // which runs them late one by one; no other thread raises them first (kNever: none left).
  EmuTime heldEventsFrom_ = INT64_MAX;
  std::atomic<EmuTime> lastDeliveredAt_{0};
  bool stopping_ = false;                  // under the bus lock
  bool audioFinished_ = false;
  std::vector<float> mixBuffer_;
  // Under the bus lock, the audio device's pulls: the least the mix ran behind its place in the
  // window that began at windowStart_ (host time).
  std::int64_t leastBehind_ = INT64_MAX;
  float lastSample_ = 0;  // the last sample a pull gave the device
  EmuTime windowStart_ = 0;

  std::thread interruptThread_;
  std::thread audioPumpThread_;
};

// Puts the further devices on a new machine (sound card, FM chip, DMA, screen, keyboard ...).
void installDevices(Machine& machine);

}  // namespace pc
