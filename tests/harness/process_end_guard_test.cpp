// The test main's guard: a process that ends while a test runs, or before the run has finished,
// fails with code 1 and says where; processes that tests fork end with their own code.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Starts a separate probe program once per table row and compares how it ended with what the row
// expects. RunProbe goes through the shell and fills a ProbeRun, which the parameterized test
// checks. The probes of the first four rows end themselves with code 0, so a 1 coming back can
// only be the guard's doing.
struct ProbeRun {
  int exitCode = -1;
  std::string output;
};

ProbeRun RunProbe(const std::string& test, const std::string& environment) {
  // The assignment stands before the program, so the shell sets it for this one run; 2>&1 is
  // needed because popen reads standard output only.
  const std::string command = environment + " '" PROCESS_END_PROBE "' --gtest_filter=Probe." + test + " 2>&1";
  ProbeRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A failed popen or an end by signal leaves -1, which no exit status equals, so no row can match
  // it.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

struct ProbeCase {
  const char* test;
  const char* environment;
  int exitCode;
  const char* message;  // what the guard says; empty: nothing
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
  *out << c.environment << (*c.environment != '\0' ? " " : "") << "Probe." << c.test;
}

class ProcessEndGuardTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProcessEndGuardTest, EndsTheProbeAsExpected) {
  const ProbeCase& c = GetParam();
  const ProbeRun run = RunProbe(c.test, c.environment);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  const std::string message = c.message;
  // Exit code 0 alone would not do: a filter that matches no test gives it too.
  if (message.empty()) {
    EXPECT_EQ(run.output.find("the test process ended"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
  } else {
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProcessEndGuardTest,
    testing::Values(
        ProbeCase{"Exit", "", 1, "the test process ended inside Probe.Exit\n"},
        ProbeCase{"QuickExit", "", 1, "the test process ended inside Probe.QuickExit\n"},
        ProbeCase{"ExitFromAnotherThread", "", 1, "the test process ended inside Probe.ExitFromAnotherThread\n"},
        ProbeCase{"Exit", "PROBE_EXIT_IN_SET_UP=1", 1, "the test process ended before all tests had finished\n"},
        ProbeCase{"ForkedChildExits", "", 0, ""},
        ProbeCase{"FastDeathTestExits", "", 0, ""},
        ProbeCase{"ThreadsafeDeathTestExits", "", 0, ""}),
    [](const testing::TestParamInfo<ProbeCase>& info) {
      // Test names must be unique, and Exit is listed twice: the rows become Exit and ExitInSetUp.
      return std::string(info.param.test) + (*info.param.environment != '\0' ? "InSetUp" : "");
    });

}  // namespace
