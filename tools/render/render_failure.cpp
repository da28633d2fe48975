/*
 * Ends the process without unwinding the stack, so cleanup comes before the message.
 */
#include "render_failure.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "output_file.h"

void FailRender(std::string_view line) {
  OutputFile::RemoveAllUncommitted();
  if (::isatty(STDERR_FILENO) == 1) std::fputs("\r\033[K", stderr);  // over the progress bar
  // A string_view need not be null-terminated.
  std::fprintf(stderr, "klopf-render: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  std::_Exit(2);
}
