/*
 * Runs a PulseAudio server as a forked child and points this process's runtime directory at it.
 * The directory outlives a kill and restart, so a new server appears at the same place. Whether a
 * server answers is learned by polling it with a client tool.
 */
#include "support/pulse_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_path.h"

namespace testing_support {

namespace {

bool serverAnswers(const std::string& runtimeDir) {
  const std::string command = "XDG_RUNTIME_DIR='" + runtimeDir + "' pactl info >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

PulseServer::PulseServer() : runtimeDir_(uniqueTempPath("pulse_runtime")) {
  std::filesystem::remove_all(runtimeDir_);
  std::filesystem::create_directories(runtimeDir_);
  std::filesystem::permissions(runtimeDir_, std::filesystem::perms::owner_all);
  // Starts before this process's variable changes; the child and the check set it for themselves.
  start();
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
    hadRuntimeDir_ = true;
    oldRuntimeDir_ = old;
  }
  ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
}

void PulseServer::start() {
  answers_ = false;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    const std::string log = "--log-target=file:" + runtimeDir_ + "/server.log";
    ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             log.c_str(),
             "--load=module-null-sink sink_name=klopftest rate=48000 channels=1 format=float32le",
             "--load=module-native-protocol-unix", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Up to 100 tries 50 ms apart, so about five seconds plus the checks' own time.
  for (int i = 0; i < 100 && !answers_; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    answers_ = serverAnswers(runtimeDir_);
  }
}

void PulseServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Makes a second kill() do nothing and tells the destructor that no child is left.
  pid_ = -1;
  answers_ = false;
}

void PulseServer::restart() {
  kill();
  start();
}

void PulseServer::pause() { ::kill(pid_, SIGSTOP); }
void PulseServer::resume() { ::kill(pid_, SIGCONT); }

PulseServer::~PulseServer() {
  // A paused server must continue before it can act on SIGTERM, or the wait would hang.
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (hadRuntimeDir_) {
    ::setenv("XDG_RUNTIME_DIR", oldRuntimeDir_.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDir_, ignored);
}

}  // namespace testing_support
