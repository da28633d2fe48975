/*
 * Repeats pwrite() after short writes, moving the pointer and the offset on together until nothing
 * is left.
 */
#include "host/file_writes.h"

#include <unistd.h>

#include <cerrno>

namespace host {

bool WriteAllAt(int fd, const void* bytes, std::size_t length, off_t at) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (length > 0) {
    const ssize_t n = ::pwrite(fd, next, length, at);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written also counts as failure; retrying could loop forever.
    if (n <= 0) return false;
    next += n;
    at += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace host
