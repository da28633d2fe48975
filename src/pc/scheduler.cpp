#include "pc/scheduler.h"

namespace pc {

Scheduler::EventId Scheduler::schedule(EmuTime at, Callback callback) {
  const EventId id = nextId_++;
  events_.emplace(std::make_pair(at, id), std::move(callback));
  return id;
}

void Scheduler::cancel(EventId id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.second == id) {
      events_.erase(it);
      return;
    }
  }
}

std::optional<EmuTime> Scheduler::nextTime() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.first;
}

bool Scheduler::runNext(EmuTime upTo) {
  if (events_.empty() || events_.begin()->first.first > upTo) return false;
  auto node = events_.extract(events_.begin());
  node.mapped()(node.key().first);
  return true;
}

}  // namespace pc
