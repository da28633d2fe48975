#pragma once
// Timed device events on the emulated timeline (a timer reaching terminal count, a transfer
// ending). Devices schedule them; the machine runs each when the clock passes its time.
// A machine has a handful of events at a time, so they sit in one small vector, latest first:
// scheduling and running them allocates nothing once it has grown (a timer tick 1000 times a
// second costs no heap traffic).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pc/emu_time.h"

namespace pc {

class Scheduler {
 public:
  using Callback = std::function<void(EmuTime)>;
  using EventId = std::uint64_t;

  EventId schedule(EmuTime at, Callback callback);
  void cancel(EventId id);
  std::optional<EmuTime> nextTime() const;
  // The time of the event after the next one.
  std::optional<EmuTime> secondTime() const;
  std::size_t pending() const { return events_.size(); }
  // Runs the earliest event if it is due at or before `upTo`; returns whether one ran.
  bool runNext(EmuTime upTo);

 private:
  struct Event {
    EmuTime time;
    EventId id;  // equal times run first-come first-served
    Callback callback;
  };
  std::vector<Event> events_;  // the earliest at the back
  EventId nextId_ = 1;
};

}  // namespace pc
