#pragma once
// Timed device events on the emulated timeline (a timer reaching terminal count, a transfer
// ending). Devices schedule them; the machine runs each when the clock passes its time.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "pc/emu_time.h"

namespace pc {

class Scheduler {
 public:
  using Callback = std::function<void(EmuTime)>;
  using EventId = std::uint64_t;

  EventId schedule(EmuTime at, Callback callback);
  void cancel(EventId id);
  std::optional<EmuTime> nextTime() const;
  // Runs the earliest event if it is due at or before `upTo`; returns whether one ran.
  bool runNext(EmuTime upTo);

 private:
  // Ordered by time, then by the order of scheduling, so equal times run first-come first.
  std::map<std::pair<EmuTime, EventId>, Callback> events_;
  EventId nextId_ = 1;
};

}  // namespace pc
