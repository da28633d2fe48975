/*
 * Keeps two fixed tables, one of output finishers and one of temporary file paths, whose slots are
 * claimed and freed by atomic exchange, so that a signal handler can walk them without a lock. The
 * first registration of either kind arms the handlers and the atexit hook. Both ways out lead to
 * EndOutputs(), which runs the finishers before it unlinks the paths; the handler then passes the
 * signal on.
 */
#include "host/process/output_finishers.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/process/ending_signals.h"
#include "host/process/signal_pass_on.h"

namespace host {
namespace {

// A null slot is free. With all eight taken, a further registration returns without a word.
std::array<std::atomic<OutputFinisher*>, 8> finishers{};
struct sigaction previous[NSIG];

// A removal's place: free, being filled or emptied, or guarding its path.
enum RemovalState : int { kFree, kBusy, kGuarding };
struct Removal {
  std::atomic<int> state{kFree};
  char path[PATH_MAX]{};
};
std::array<Removal, 8> removals;

void removeTemporaryFiles() noexcept {
  for (Removal& removal : removals) {
    int guarding = kGuarding;
    // Taken while it is read, so that the owner cannot refill it meanwhile on another thread.
    if (!removal.state.compare_exchange_strong(guarding, kBusy)) continue;
    ::unlink(removal.path);
    // Back to guarding, not free: the slot is still its owner's, whose destructor waits for this
    // state.
    removal.state.store(kGuarding);
  }
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
  // The interrupted code may be about to read errno after a failed call of its own.
  const int savedErrno = errno;
  EndOutputs();
  PassSignalOn(signal, info, context, previous[signal]);
  errno = savedErrno;
}

void atExit() { EndOutputs(); }

// Once per process, at the first registration.
void arm() {
  struct sigaction action {};
  action.sa_sigaction = &onEndingSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s : EndingSignals()) {
    // Stored before the handler goes in, since the handler reads it as soon as a signal arrives.
    sigaction(s, nullptr, &previous[s]);
    if (previous[s].sa_handler != SIG_IGN) sigaction(s, &action, nullptr);  // ignored stays ignored (nohup)
  }
  std::atexit(atExit);
}

// A second arm() would record onEndingSignal as its own predecessor, and passing a signal on would
// then never end.
void armOnce() {
  static std::once_flag armed;
  std::call_once(armed, arm);
}

}  // namespace

void RegisterOutputFinisher(OutputFinisher& finisher) {
  armOnce();
  for (auto& slot : finishers) {
    OutputFinisher* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &finisher)) return;
  }
}

void UnregisterOutputFinisher(OutputFinisher& finisher) {
  for (auto& slot : finishers) {
    // Set anew for each slot, because a failed exchange overwrites it with what the slot held.
    OutputFinisher* mine = &finisher;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

void FinishOutputs() noexcept {
  for (auto& slot : finishers) {
    if (OutputFinisher* finisher = slot.load()) finisher->finishNow();
  }
}

TemporaryFileRemoval::TemporaryFileRemoval(std::string_view path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  armOnce();
  for (std::size_t i = 0; i < removals.size(); ++i) {
    int free = kFree;
    // Busy while the path is copied, so a handler passes over a half-written one.
    if (!removals[i].state.compare_exchange_strong(free, kBusy)) continue;
    std::memcpy(removals[i].path, path.data(), path.size());
    removals[i].path[path.size()] = '\0';
    removals[i].state.store(kGuarding);
    slot_ = static_cast<int>(i);
    return;
  }
}

TemporaryFileRemoval::~TemporaryFileRemoval() {
  if (slot_ < 0) return;
  Removal& removal = removals[static_cast<std::size_t>(slot_)];
  // A handler on another thread may hold it for the moment of its unlink.
  for (int guarding = kGuarding; !removal.state.compare_exchange_weak(guarding, kFree); guarding = kGuarding) {
  }
}

void EndOutputs() noexcept {
  FinishOutputs();
  removeTemporaryFiles();
}

}  // namespace host
