#pragma once
// The signals whose default action ends the process and that a handler can catch: every one
// but SIGKILL and SIGSTOP, the real-time signals included. SIGXFSZ is not among them: the
// programs ignore it, so that a file size limit gives a write error.

#include <vector>

namespace host {

const std::vector<int>& EndingSignals();

}  // namespace host
