/*
 * Queues keystrokes, drum strikes and mouse events between the threads that produce them and the
 * program that reads them. Keys enter keys_ directly or wait in typeAhead_ until a removal makes
 * room, and moveTypeAheadIn() after each removal keeps typeAhead_ empty unless keys_ is full.
 * Readers first let dropStaleStrikes() clear old strikes from the front; a look then marks the
 * front as seen, which shields it from ageing and merging until it is popped. The private helpers
 * rely on their caller holding mutex_.
 */
#include "pc/keyboard.h"

#include <algorithm>
#include <utility>

namespace pc {

void Keyboard::interruptHandler() {
  constexpr std::uint16_t kPicMasterCommand = 0x20;
  constexpr std::uint8_t kEndOfInterrupt = 0x20;
  if (Machine* machine = Machine::current()) machine->portOut(kPicMasterCommand, kEndOfInterrupt);
}

Keyboard::Keyboard(Clock clock) : clock_(std::move(clock)) {}

bool Keyboard::push(std::uint16_t code, std::optional<EmuTime> arrivedAt) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (keys_.size() >= kCapacity) return false;
  keys_.push_back({code, arrivedAt});
  return true;
}

bool Keyboard::type(std::uint16_t code, std::optional<EmuTime> arrivedAt) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (typeAhead_.empty() && keys_.size() < kCapacity) {
    keys_.push_back({code, arrivedAt});
    return true;
  }
  if (typeAhead_.size() >= kTypeAheadCapacity) return false;
  typeAhead_.push_back({code, arrivedAt});
  return true;
}

Keyboard::StrikeEntry Keyboard::strike(std::uint16_t code, EmuTime arrival) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++tally_.struck;
  bool merged = false;
  // The strike the reader has seen is as good as read: the new one does not take its place.
  const auto unseen = keys_.begin() + (frontSeen_ && !keys_.empty() ? 1 : 0);
  const auto same =
      std::find_if(unseen, keys_.end(), [code](const Keystroke& k) { return k.strike && k.code == code; });
  if (same != keys_.end()) {
    keys_.erase(same);
    ++tally_.merged;
    merged = true;
    moveTypeAheadIn();
  }
  // A place freed by the merge has already gone to a waiting typed key, if there was one, so a
  // strike can count as merged and its successor as dropped in the same call.
  if (!typeAhead_.empty() || keys_.size() >= kCapacity || strikesWaiting() >= kStrikePlaces) {
    ++tally_.dropped;
    return StrikeEntry::Dropped;
  }
  keys_.push_back({code, arrival, true});
  return merged ? StrikeEntry::Merged : StrikeEntry::Entered;
}

StrikeTally Keyboard::takeStrikeTally() {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(tally_, StrikeTally{});
}

bool Keyboard::waiting() {
  std::lock_guard<std::mutex> guard(mutex_);
  seeFront();
  return !keys_.empty();
}

// Unlike waiting(), this leaves frontSeen_ alone, so a strike noticed only here can still be
// merged or dropped.
bool Keyboard::inputWaiting() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return !keys_.empty() || !mouseEvents_.empty();
}

std::optional<std::uint16_t> Keyboard::peek() {
  std::lock_guard<std::mutex> guard(mutex_);
  seeFront();
  if (keys_.empty()) return std::nullopt;
  return keys_.front().code;
}

std::optional<std::uint16_t> Keyboard::pop() {
  const auto key = popKeystroke();
  if (!key) return std::nullopt;
  return key->code;
}

std::optional<Keystroke> Keyboard::popKeystroke() {
  std::lock_guard<std::mutex> guard(mutex_);
  dropStaleStrikes();
  if (keys_.empty()) return std::nullopt;
  const Keystroke key = keys_.front();
  keys_.pop_front();
  // The mark belonged to the key just removed; left set, it would shield the next one, which no
  // reader has seen.
  frontSeen_ = false;
  if (key.strike && clock_) strikeTaken_ = clock_();
  moveTypeAheadIn();
  return key;
}

void Keyboard::setStrikesSound(StrikesSound strikesSound) {
  std::lock_guard<std::mutex> guard(mutex_);
  strikesSound_ = std::move(strikesSound);
}

void Keyboard::dropStaleStrikes() {
  if (frontSeen_ || !clock_) return;
  // The callback and the clock run with mutex_ held, so neither may call back into this keyboard's
  // locking methods.
  if (!keys_.empty() && keys_.front().strike && strikesSound_ && !strikesSound_()) return;
  std::optional<EmuTime> now;
  while (!keys_.empty() && keys_.front().strike) {
    if (!now) now = clock_();
    const EmuTime arrival = *keys_.front().arrivedAt;
    // With a strike taken at 1000 ms, one arriving at 1100 ms falls inside the 250 ms window: read
    // at 1105 ms it stays, at 1106 ms it is dropped. One arriving at 1250 ms stays however late it
    // is read.
    const bool waitedForAStroke = strikeTaken_ && arrival - *strikeTaken_ < kStrokeWindow;
    if (!waitedForAStroke || *now - arrival <= kStrikeFreshness) return;
    keys_.pop_front();
    ++tally_.dropped;
    moveTypeAheadIn();
  }
}

void Keyboard::seeFront() {
  dropStaleStrikes();
  frontSeen_ = !keys_.empty();
}

void Keyboard::moveTypeAheadIn() {
  while (!typeAhead_.empty() && keys_.size() < kCapacity) {
    keys_.push_back(typeAhead_.front());
    typeAhead_.pop_front();
  }
}

std::size_t Keyboard::strikesWaiting() const {
  const auto isStrike = [](const Keystroke& k) { return k.strike; };
  return static_cast<std::size_t>(std::count_if(keys_.begin(), keys_.end(), isStrike));
}

void Keyboard::pushMouse(const MouseEvent& event) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Updated even when the queue is full and the event itself is lost, so mouseState() stays
  // current.
  mouse_ = event;
  constexpr std::size_t kMouseQueue = 64;
  if (mouseEvents_.size() < kMouseQueue) mouseEvents_.push_back(event);
}

std::optional<MouseEvent> Keyboard::popMouse() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (mouseEvents_.empty()) return std::nullopt;
  MouseEvent event = mouseEvents_.front();
  mouseEvents_.pop_front();
  return event;
}

MouseEvent Keyboard::mouseState() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return mouse_;
}

}  // namespace pc
