#pragma once
// Writing whole or not at all, at a file offset or on a stream (a pipe, a device), with
// write(2)-level calls only: usable from a signal handler (the output finishers) as well as
// from the outputs themselves; and whether an output can be written at offsets.

#include <sys/types.h>

#include <cstddef>

namespace host {

// pwrite(2) until every byte is written, again after an interruption; false on an error (errno
// tells which) or when the file takes no more.
bool WriteAllAt(int fd, const void* bytes, std::size_t length, off_t at);
// write(2) at the stream's position until every byte is written; false as above.
bool WriteAll(int fd, const void* bytes, std::size_t length);
// A regular file, whose parts can be written again at their offsets; a pipe, a terminal or a
// device takes its bytes once, in their order.
bool IsRegularFile(int fd);

}  // namespace host
