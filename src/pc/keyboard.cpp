#include "pc/keyboard.h"

namespace pc {

void Keyboard::interruptHandler() {
  constexpr std::uint16_t kPicMasterCommand = 0x20;
  constexpr std::uint8_t kEndOfInterrupt = 0x20;
  if (Machine* machine = Machine::current()) machine->portOut(kPicMasterCommand, kEndOfInterrupt);
}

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

bool Keyboard::waiting() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return !keys_.empty();
}

bool Keyboard::inputWaiting() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return !keys_.empty() || !mouseEvents_.empty();
}

std::optional<std::uint16_t> Keyboard::peek() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (keys_.empty()) return std::nullopt;
  return keys_.front().code;
}

std::optional<std::uint16_t> Keyboard::pop() {
  const std::optional<Keystroke> key = popKeystroke();
  if (!key) return std::nullopt;
  return key->code;
}

std::optional<Keystroke> Keyboard::popKeystroke() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (keys_.empty()) return std::nullopt;
  const Keystroke key = keys_.front();
  keys_.pop_front();
  if (!typeAhead_.empty()) {
    keys_.push_back(typeAhead_.front());
    typeAhead_.pop_front();
  }
  return key;
}

void Keyboard::pushMouse(const MouseEvent& event) {
  std::lock_guard<std::mutex> guard(mutex_);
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
