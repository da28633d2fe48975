/*
 * Spawns jackd with the dummy driver, probes it with short-lived clients until one connects, and
 * then names it the default server in the environment. pid_ carries the state: it stays positive
 * once the server has answered and is -1 after a failed start, which tells the destructor that
 * there is no process to end.
 */
#include "private_jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace testing_support {
namespace {

constexpr const char* kJackd = "/usr/bin/jackd";
constexpr auto kStartTimeout = std::chrono::seconds(15);

void quiet(const char*) {}

bool answers(const std::string& name) {
  jack_status_t status{};
  // Without JackNoStartServer the probe could bring up a server itself and so answer its own
  // question.
  jack_client_t* probe = jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                          &status, name.c_str());
  if (probe == nullptr) return false;
  jack_client_close(probe);
  return true;
}

}  // namespace

PrivateJackServer::PrivateJackServer(int sampleRate, int periodFrames) {
  static std::atomic<int> started{0};
  // The process id keeps test programs running side by side apart, the counter the servers within
  // one: the second server of process 4321 is klopf-test-4321-1.
  name_ = "klopf-test-" + std::to_string(getpid()) + "-" + std::to_string(started++);
  jack_set_error_function(quiet);
  jack_set_info_function(quiet);
  const std::string rate = std::to_string(sampleRate), period = std::to_string(periodFrames);
  std::vector<std::string> args = {kJackd, "--no-realtime", "--sync", "--timeout", "10000", "--silent", "-n", name_, "-d", "dummy",
                                   "-r", rate, "-p", period};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn has
  // returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kJackd, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << kJackd;
    return;
  }
  pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!answers(name_)) {
    int status = 0;
    // With WNOHANG, waitpid returns the pid only if the server has already exited, so an early
    // death is reported at once and not after 15 seconds.
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the JACK server " << name_ << " did not start";
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
}

PrivateJackServer::~PrivateJackServer() {
  unsetenv("JACK_DEFAULT_SERVER");
  if (pid_ <= 0) return;
  // A server still stopped by pause() would leave SIGTERM pending, and the waitpid below would
  // never return.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void PrivateJackServer::pause() { kill(pid_, SIGSTOP); }
void PrivateJackServer::resume() { kill(pid_, SIGCONT); }

}  // namespace testing_support
