#pragma once
// A private PipeWire daemon for tests: its own runtime directory and session bus, a daemon
// with a configuration of its own (one null sink "klopftest" of 48 kHz mono, paced by a dummy
// driver like a device, without sound hardware) and WirePlumber, which links streams to it as a
// desktop's session manager does. While it lives, this process's environment points at it
// (XDG_RUNTIME_DIR, PIPEWIRE_RUNTIME_DIR and the bus), so libpipewire's clients find it.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class PipeWireServer {
 public:
  // Waits until WirePlumber has made the null sink the default output. When the daemon's
  // programs are not installed, missing() says which; a daemon that is there but does not
  // come up fails the test.
  PipeWireServer();
  ~PipeWireServer();
  PipeWireServer(const PipeWireServer&) = delete;
  PipeWireServer& operator=(const PipeWireServer&) = delete;

  bool answers() const { return answers_; }
  const std::string& missing() const { return missing_; }
  static constexpr const char* kSinkName = "klopftest";

  // Stops and continues the daemon's process (a daemon that does not answer).
  void pause();
  void resume();
  // Runs one of the daemon's tools (pw-metadata ...) against it; true when it succeeded.
  bool run(const std::string& command) const;

 private:
  pid_t spawn(const std::vector<std::string>& args, const std::string& log);
  bool waitFor(const std::string& check, std::chrono::milliseconds limit) const;
  std::string logTail() const;

  std::string dir_;
  std::vector<std::pair<std::string, std::string>> savedEnvironment_;  // name, value or "\x01" for unset
  std::vector<pid_t> processes_;  // in the order started
  pid_t daemon_ = -1;
  bool answers_ = false;
  std::string missing_;
};

// Records what reaches the private daemon's null sink, from its monitor, while it lives.
class PipeWireMonitorRecording {
 public:
  PipeWireMonitorRecording();  // returns once the recording runs; fails the test when it does not
  ~PipeWireMonitorRecording();
  PipeWireMonitorRecording(const PipeWireMonitorRecording&) = delete;
  PipeWireMonitorRecording& operator=(const PipeWireMonitorRecording&) = delete;

  // Everything recorded so far.
  std::vector<float> samples() const;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

}  // namespace testing_support
