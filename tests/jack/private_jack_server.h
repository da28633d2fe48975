#pragma once
// A JACK server of the test's own: `jackd -d dummy` under a name nobody else uses, made the
// default server of the process (JACK_DEFAULT_SERVER) until it is stopped. It runs without
// real-time scheduling and needs no session bus, so it starts in CI as root. It runs its
// clients synchronously: on a loaded machine a cycle comes late, but no client misses one, so
// what one client wrote is what the next one reads; and it waits long for a loaded client.

#include <sys/types.h>

#include <string>

namespace testing_support {

class PrivateJackServer {
 public:
  // Starts the server and returns once it answers; the test fails when it does not start.
  explicit PrivateJackServer(int sampleRate, int periodFrames = 128);
  ~PrivateJackServer();
  PrivateJackServer(const PrivateJackServer&) = delete;
  PrivateJackServer& operator=(const PrivateJackServer&) = delete;

  const std::string& name() const { return name_; }
  bool running() const { return pid_ > 0; }
  // Stops and continues the server's process (a server that does not answer).
  void pause();
  void resume();

 private:
  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
