/*
 * Keeps a fixed table of open outputs and brings them up to date at exit or on an ending signal.
 * The first registration arms the signal handlers and the exit hook. The slots are atomics changed
 * by compare-and-exchange, so the handler can walk them without a lock that the interrupted thread
 * might hold.
 */
#include "host/output_finishers.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "host/signal_pass_on.h"

namespace host {
namespace {

constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT};

std::array<std::atomic<OutputFinisher*>, 8> finishers{};
struct sigaction previous[NSIG];

void onEndingSignal(int signal, siginfo_t* info, void* context) {
  // The interrupted code may be about to read errno, so the calls made here must not change it.
  const int savedErrno = errno;
  FinishOutputs();
  PassSignalOn(signal, info, context, previous[signal]);
  errno = savedErrno;
}

void atExit() { FinishOutputs(); }

// Once per process, at the first registration.
void arm() {
  struct sigaction action {};
  action.sa_sigaction = &onEndingSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) {
    // Saved before the handler goes in, so onEndingSignal() finds the earlier action in place from
    // its first run.
    sigaction(s, nullptr, &previous[s]);
    if (previous[s].sa_handler != SIG_IGN) sigaction(s, &action, nullptr);  // ignored stays ignored (nohup)
  }
  std::atexit(atExit);
}

}  // namespace

void RegisterOutputFinisher(OutputFinisher& finisher) {
  static std::once_flag armed;
  std::call_once(armed, arm);
  for (auto& slot : finishers) {
    // A failed exchange overwrites the expected value, so it is set afresh for each slot. With all
    // eight taken, the finisher is not registered.
    OutputFinisher* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &finisher)) return;
  }
}

void UnregisterOutputFinisher(OutputFinisher& finisher) {
  for (auto& slot : finishers) {
    OutputFinisher* mine = &finisher;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

void FinishOutputs() noexcept {
  for (auto& slot : finishers) {
    if (OutputFinisher* finisher = slot.load()) finisher->finishNow();
  }
}

}  // namespace host
