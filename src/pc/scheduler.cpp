/*
 * Keeps events sorted on insertion, so the next one is taken from the back without a search.
 */
#include "pc/scheduler.h"

#include <algorithm>

namespace pc {
namespace {

// Orders the vector latest first, so that the event due next is at its back.
template <class E>
bool runsLater(const E& a, EmuTime time, std::uint64_t id) {
  return a.time > time || (a.time == time && a.id > id);
}

}  // namespace

Scheduler::EventId Scheduler::schedule(EmuTime at, Callback callback) {
  const EventId id = nextId_++;
  // At equal times the newer goes in front, so ids 1 and 2 are stored as 2, 1 and 1 runs first.
  auto place = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return !runsLater(e, at, id); });
  events_.insert(place, Event{at, id, std::move(callback)});
  return id;
}

void Scheduler::cancel(EventId id) {
  std::erase_if(events_, [id](const Event& e) { return e.id == id; });
}

std::optional<EmuTime> Scheduler::secondTime() const {
  if (events_.size() < 2) return std::nullopt;
  return events_[events_.size() - 2].time;
}

std::optional<EmuTime> Scheduler::nextTime() const {
  if (events_.empty()) return std::nullopt;
  return events_.back().time;
}

bool Scheduler::runNext(EmuTime upTo) {
  if (events_.empty() || events_.back().time > upTo) return false;
  // Taken out before the callback runs, since that may schedule or cancel and so move the
  // elements.
  Event event = std::move(events_.back());
  events_.pop_back();
  event.callback(event.time);
  return true;
}

}  // namespace pc
