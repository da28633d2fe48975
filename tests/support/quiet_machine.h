#pragma once
// The machine a test runs the program's code on: the chosen clock, no sound.

#include <memory>

#include "devices/device_access.h"

namespace testing_support {

inline void UseQuietMachine(pc::ClockMode clock) {
  pc::MachineConfig config;
  config.clock = clock;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
}

}  // namespace testing_support
