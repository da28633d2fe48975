// Tests that end their own process, run one at a time (by --gtest_filter) from the guard's test.
// PROBE_EXIT_IN_SET_UP=1 ends the process in the global set-up, before any test runs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

class ExitInSetUp : public testing::Environment {
  void SetUp() override {
    if (std::getenv("PROBE_EXIT_IN_SET_UP") != nullptr) std::exit(0);
  }
};
[[maybe_unused]] testing::Environment* const kExitInSetUp = testing::AddGlobalTestEnvironment(new ExitInSetUp);

TEST(Probe, Exit) { std::exit(0); }

TEST(Probe, QuickExit) { std::quick_exit(0); }

TEST(Probe, ExitFromAnotherThread) {
  std::thread([] { std::exit(0); }).join();
}

TEST(Probe, ForkedChildExits) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(7);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(Probe, FastDeathTestExits) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}

TEST(Probe, ThreadsafeDeathTestExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}

}  // namespace
