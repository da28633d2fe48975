#pragma once
// For a handler of an ending signal that has done its own work (the terminal put back, the output
// files finished): lets the signal take the course it had before that handler was installed.
// Async-signal-safe.

#include <signal.h>

namespace host {

// `before` is the action the handler found when it was installed: a handler of its own is
// called; the default ends the process as the signal does (when the handler returns); an
// ignored signal stays ignored.
void PassSignalOn(int signal, siginfo_t* info, void* context, const struct sigaction& before);

}  // namespace host
