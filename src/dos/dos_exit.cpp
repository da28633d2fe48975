#include "dos/dos_exit.h"

#include <cstdlib>

namespace dos {

// std::exit, not _exit: the static objects' destructors and atexit hooks restore the terminal
// and complete the audio output.
void ExitProgram(int code) { std::exit(code); }

}  // namespace dos
