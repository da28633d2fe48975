#pragma once
// A virtual-time machine without sound for the length of one test.

#include <gtest/gtest.h>

#include "devices/device_access.h"

class VirtualMachineTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::MachineConfig config;
    config.clock = pc::ClockMode::Virtual;
    config.audio = "null";
    devices::UseMachine(std::make_unique<pc::Machine>(config));
  }
  void TearDown() override { devices::UseMachine(nullptr); }
};
