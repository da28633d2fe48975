#pragma once
// The program's fatal end: a failure that leaves it unable to go on (a sample file that
// cannot be read) is shown, the application is shut down in order (timer removed, sound
// devices released, screen restored) and the program ends with exit code 1.

#include <functional>
#include <string_view>

// The application plugs in its orderly shutdown (its destructor's steps); until then none runs.
void SetFatalShutdown(std::function<void()> shutdown);

// An empty line on the text screen, an error box with the text, the step countdown stopped,
// the shutdown, exit code 1.
[[noreturn]] void FatalError(std::string_view text);
// The shutdown and exit code 1, for a failure that has already been written to the screen.
[[noreturn]] void FatalExit();
