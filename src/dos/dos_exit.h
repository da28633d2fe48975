#pragma once
// Program exit with a code (DOS function 4Ch): the orderly shutdown of the host side runs, so
// the terminal is restored.

namespace dos {

[[noreturn]] void ExitProgram(int code);

}  // namespace dos
