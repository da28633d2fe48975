// The main of every test binary: GoogleTest's run, with the guard against a process that ends
// before the run does.

#include <gtest/gtest.h>

#include "support/process_end_guard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::InstallProcessEndGuard();
  return RUN_ALL_TESTS();
}
