// The emulated PC switched on from the environment: a setting it cannot follow ends the
// program at once with one line.

#include <gtest/gtest.h>

#include <cstdlib>

#include "devices/device_access.h"

namespace {

using MachineStartDeathTest = testing::Test;

TEST_F(MachineStartDeathTest, ATraceFileThatCannotBeCreatedIsOneLineAndExitCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        devices::UseMachine(nullptr);
        ::setenv("KLOPF_TRACE", "/no/such/directory/trace.txt", 1);
        ::setenv("KLOPF_AUDIO", "null", 1);
        devices::TheMachine();
      },
      testing::ExitedWithCode(1),
      "^klopf: cannot create trace file /no/such/directory/trace.txt: No such file or directory\n$");
}

}  // namespace
