#include "host/process/signal_pass_on.h"

namespace host {

void PassSignalOn(int signal, siginfo_t* info, void* context, const struct sigaction& before) {
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction != nullptr) before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered when the handler returns: the signal's own ending
  } else if (before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
  }
}

}  // namespace host
