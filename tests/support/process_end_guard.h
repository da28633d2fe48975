#pragma once
// Makes a test binary fail when its process ends while the tests still run: a test (or the
// program code it drives) that calls std::exit or std::quick_exit would otherwise end the
// binary with the code it passed, 0 included, and a run in which tests never finished would
// count as passed. The guard acts only in the process that runs the tests: a child that a test
// forks, and the child of a death test, end as they please.

namespace testing_support {

// Call once, after testing::InitGoogleTest and before RUN_ALL_TESTS.
void InstallProcessEndGuard();

}  // namespace testing_support
