#include "devices/device_access.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace devices {
namespace {

std::unique_ptr<pc::Machine>& slot() {
  static std::unique_ptr<pc::Machine> machine;
  return machine;
}
std::mutex slotMutex;

// A PC that cannot be switched on as the environment asks (a trace file that cannot be
// created) is one line on stderr; nullptr then.
std::unique_ptr<pc::Machine> switchOnFromEnvironment() {
  try {
    return std::make_unique<pc::Machine>(pc::MachineConfig::fromEnvironment());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "klopf: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace

pc::Machine& TheMachine() {
  std::unique_ptr<pc::Machine>& machine = slot();
  if (!machine) {
    bool failed = false;
    {
      std::lock_guard<std::mutex> guard(slotMutex);
      if (!machine) {
        machine = switchOnFromEnvironment();
        failed = !machine;
      }
    }
    if (failed) std::exit(1);  // nothing runs yet that would need taking down
  }
  return *machine;
}

void UseMachine(std::unique_ptr<pc::Machine> machine) {
  std::lock_guard<std::mutex> guard(slotMutex);
  if (slot()) slot()->switchOff();  // a handler in flight still finds its machine
  slot().reset();
  slot() = std::move(machine);
}

}  // namespace devices

void PortOut(std::uint16_t port, std::uint8_t value) { devices::TheMachine().portOut(port, value); }
std::uint8_t PortIn(std::uint16_t port) { return devices::TheMachine().portIn(port); }
InterruptHandler GetIntVector(std::uint8_t number) { return devices::TheMachine().getIntVector(number); }
void SetIntVector(std::uint8_t number, InterruptHandler handler) {
  devices::TheMachine().setIntVector(number, handler);
}
void DisableInterrupts() { devices::TheMachine().disableInterrupts(); }
void EnableInterrupts() { devices::TheMachine().enableInterrupts(); }
void DelayMs(unsigned n) { devices::TheMachine().delay(static_cast<pc::EmuTime>(n) * pc::kNanosPerMs); }
void DelayUs(unsigned n) { devices::TheMachine().delay(static_cast<pc::EmuTime>(n) * 1000); }
void WaitForInterrupt() { devices::TheMachine().waitForInterrupt(); }
void WaitUntil(bool (*condition)()) { devices::TheMachine().waitUntil(condition); }
void WaitUntil(bool (*condition)(), std::uint32_t quietTicks) {
  devices::TheMachine().waitUntil(condition, quietTicks);
}
void WaitForInput() { devices::TheMachine().waitForInput(); }
