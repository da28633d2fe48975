/*
 * Builds the list of ending signals once, on the first call, and hands out the same vector by
 * reference after that.
 */
#include "host/process/ending_signals.h"

#include <signal.h>

namespace host {

const std::vector<int>& EndingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                            SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                            SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    // The C library sets the real-time range at run time, so a loop adds it.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) all.push_back(s);
    return all;
  }();
  return signals;
}

}  // namespace host
