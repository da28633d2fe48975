#include "support/process_end_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {
namespace {

pid_t guardedPid = 0;
std::atomic<bool> runInProgress{false};

// Marks the stretch from the run's start to its end, global set-up and tear-down included.
class RunProgress : public testing::EmptyTestEventListener {
  void OnTestProgramStart(const testing::UnitTest&) override { runInProgress = true; }
  void OnTestProgramEnd(const testing::UnitTest&) override { runInProgress = false; }
};

void FailUnfinishedRun() {
  if (::getpid() != guardedPid || !runInProgress) return;
  std::string message = "\nthe test process ended ";
  if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
    message += std::string("inside ") + test->test_suite_name() + "." + test->name() + "\n";
  } else {
    message += "before all tests had finished\n";
  }
  std::fflush(nullptr);  // what the test printed so far, before the message that explains the end
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

void InstallProcessEndGuard() {
  // A threadsafe death test runs its statement in a fresh run of this binary, which ends the
  // process on purpose; only its parent's run is guarded (GoogleTest also forwards no events
  // to listeners there, but that is its own affair).
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  guardedPid = ::getpid();
  testing::UnitTest::GetInstance()->listeners().Append(new RunProgress);
  std::atexit(FailUnfinishedRun);
  std::at_quick_exit(FailUnfinishedRun);
}

}  // namespace testing_support
