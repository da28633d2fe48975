#pragma once
// A private PulseAudio server for tests: its own runtime directory, one null sink of 48 kHz mono
// float samples (paced like a device, without sound hardware), and the native protocol. While
// it lives, XDG_RUNTIME_DIR of this process points at it, so libpulse's clients find it.

#include <sys/types.h>

#include <string>

namespace testing_support {

class PulseServer {
 public:
  PulseServer();  // waits until the server answers; fails the test when it does not
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool answers() const { return answers_; }
  // Kills the server at once (the way a crash ends it) and starts it anew in the same place,
  // as a desktop's server that is restarted; answers() tells whether the new one came up.
  void kill();
  void restart();
  // Stops and continues the server's process (a server that does not answer).
  void pause();
  void resume();
  // The null sink's monitor source, for recording what reached the server.
  static constexpr const char* kMonitor = "klopftest.monitor";
  const std::string& runtimeDir() const { return runtimeDir_; }

 private:
  void start();

  std::string runtimeDir_;
  std::string oldRuntimeDir_;
  bool hadRuntimeDir_ = false;
  pid_t pid_ = -1;
  bool answers_ = false;
};

}  // namespace testing_support
