#pragma once
// Writing at a file offset, whole or not at all, with write(2)-level calls only: usable from a
// signal handler (the output finishers) as well as from the outputs themselves.

#include <sys/types.h>

#include <cstddef>

namespace host {

// pwrite(2) until every byte is written, again after an interruption; false on an error (errno
// tells which) or when the file takes no more.
bool WriteAllAt(int fd, const void* bytes, std::size_t length, off_t at);

}  // namespace host
