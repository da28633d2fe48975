#pragma once
// The end of a render that cannot go on: the outputs not yet complete are removed, one line
// goes to stderr, and the process ends with exit code 2 at once (also from deep inside the
// program's playback, where a message box would have appeared).

#include <string_view>

[[noreturn]] void FailRender(std::string_view line);
