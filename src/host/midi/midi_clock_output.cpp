// The clock output's sender and the choice of its port.

#include "host/midi/midi_clock_output.h"

#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "host/midi/midi_clock_port.h"
#include "host/realtime/hand_off_ring.h"
#include "host/realtime/monotonic_clock.h"
#include "host/realtime/thread_timeliness.h"

namespace host {
namespace {

constexpr const char* kSettingName = "KLOPF_MIDI_CLOCK_OUT";
constexpr std::size_t kPlansWaiting = 256;
constexpr std::int64_t kIdleWakeNanos = 250'000'000;
// At the end, what is still planned (a song's last stop, a step ahead) goes out if it comes
// within this time; a sender never holds the program's end up longer.
constexpr std::int64_t kLastMessagesNanos = 1'000'000'000;

void handOver(MidiClockSchedule& schedule, std::int64_t upTo, MidiClockPort& port, bool& portWorks) {
  TimedMidiMessage message;
  while (schedule.take(upTo, message)) {
    if (portWorks) portWorks = port.write(message);
  }
}

// The program's thread posts; the sender sleeps until the next message is due less the port's
// hand-over time, or until a post wakes it.
class ThreadedMidiClockOutput : public MidiClockOutput {
 public:
  explicit ThreadedMidiClockOutput(std::unique_ptr<MidiClockPort> port) : port_(std::move(port)) {
    sem_init(&wake_, 0, 0);
    thread_ = std::thread([this] { run(); });
  }
  ~ThreadedMidiClockOutput() override {
    stopping_.store(true, std::memory_order_release);
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
  }

  void post(const MidiClockPlan& plan) override {
    plans_.write(&plan, 1);  // a sender that stands still for 256 plans loses the newest
    sem_post(&wake_);
  }

 private:
  void run() {
    tuneThreadForTimeliness();  // a late wake-up is a late clock
    MidiClockSchedule schedule;
    bool portWorks = true;
    std::int64_t lastCall = LLONG_MAX;
    for (;;) {
      const bool ending = stopping_.load(std::memory_order_acquire);
      MidiClockPlan plan;
      while (plans_.read(&plan, 1) == 1) schedule.add(plan);
      const std::int64_t now = monotonicNanos();
      const std::int64_t ahead = port_->handOverAhead();
      handOver(schedule, now + ahead, *port_, portWorks);
      if (ending) {
        if (lastCall == LLONG_MAX) lastCall = now + kLastMessagesNanos;
        if (schedule.empty() || now >= lastCall) return;
      }
      const auto next = schedule.nextTime();
      sleepUntil(std::min(next ? *next - ahead : now + kIdleWakeNanos, lastCall));
    }
  }

  void sleepUntil(std::int64_t nanos) {
    const timespec until{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
    while (sem_clockwait(&wake_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
  }

  std::unique_ptr<MidiClockPort> port_;
  // Hand-off points between the program's thread and the sender:
  HandOffRing<MidiClockPlan> plans_{kPlansWaiting};
  sem_t wake_{};
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: it starts once the rest is made
};

// Without a clock to keep: the messages before each plan go out as it comes, and a start's,
// resume's or stop's own at once (no later plan changes them).
class ImmediateMidiClockOutput : public MidiClockOutput {
 public:
  explicit ImmediateMidiClockOutput(std::unique_ptr<MidiClockPort> port) : port_(std::move(port)) {}
  ~ImmediateMidiClockOutput() override { handOver(schedule_, LLONG_MAX, *port_, portWorks_); }

  void post(const MidiClockPlan& plan) override {
    handOver(schedule_, plan.at - 1, *port_, portWorks_);
    schedule_.add(plan);
    if (plan.kind != MidiClockPlan::Kind::Step) handOver(schedule_, plan.at, *port_, portWorks_);
  }

 private:
  std::unique_ptr<MidiClockPort> port_;
  MidiClockSchedule schedule_;
  bool portWorks_ = true;
};

std::unique_ptr<MidiClockPort> openPort(const std::string& setting, std::string& error) {
  if (setting == "alsa") return openAlsaMidiClockPort("", error);
  if (setting.rfind("alsa:", 0) == 0) return openAlsaMidiClockPort(setting.substr(5), error);
  if (setting == "jack") return openJackMidiClockPort(error);
  return openRawMidiClockPort(setting, error);
}

}  // namespace

std::unique_ptr<MidiClockOutput> openMidiClockOutput(const std::string& setting, bool immediate, std::string& error) {
  if (setting.empty() || setting == "none") return nullptr;
  auto port = openPort(setting, error);
  if (!port) return nullptr;
  if (immediate) return std::make_unique<ImmediateMidiClockOutput>(std::move(port));
  return std::make_unique<ThreadedMidiClockOutput>(std::move(port));
}

std::string midiClockOutputSetting() {
  const char* setting = std::getenv(kSettingName);
  return setting != nullptr ? setting : "";
}

}  // namespace host
