#pragma once
// A virtual-time machine without sound for the length of one test, and what its screen shows.

#include <gtest/gtest.h>

#include <string>

#include "devices/device_access.h"
#include "support/quiet_machine.h"
#include "dos/bios_video.h"

class VirtualMachineTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::UseQuietMachine(pc::ClockMode::Virtual);
  }
  void TearDown() override { devices::UseMachine(nullptr); }
};

// The characters of one text screen row, without the blanks at its end.
inline std::string screenRow(int row) {
  std::string text;
  for (int column = 0; column < dos::kTextColumns; ++column) {
    text.push_back(static_cast<char>(dos::TextVideoMemory()[2 * (row * dos::kTextColumns + column)]));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Where the BIOS cursor stands, as "column,row".
inline std::string cursorAt() {
  int column, row;
  dos::GetCursorPosition(column, row);
  return std::to_string(column) + "," + std::to_string(row);
}
