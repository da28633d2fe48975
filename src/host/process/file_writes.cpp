/*
 * Wraps write(2) and pwrite(2) so that a short write is carried on until nothing is left. Both
 * public writers share one loop and differ only in the call they pass in.
 */
#include "host/process/file_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

// `write(bytes, length, done)` until every byte is written, again after an interruption.
template <typename Write>
bool WriteWhole(const void* bytes, std::size_t length, Write write) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  off_t done = 0;
  while (length > 0) {
    const ssize_t n = write(next, length, done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop would never end.
    if (n <= 0) return false;
    next += n;
    done += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteAllAt(int fd, const void* bytes, std::size_t length, off_t at) {
  // If 4 of 10 bytes meant for offset 100 are taken, the next call writes 6 at 104.
  return WriteWhole(bytes, length, [fd, at](const void* b, std::size_t n, off_t done) { return ::pwrite(fd, b, n, at + done); });
}

bool WriteAll(int fd, const void* bytes, std::size_t length) {
  return WriteWhole(bytes, length, [fd](const void* b, std::size_t n, off_t) { return ::write(fd, b, n); });
}

bool IsRegularFile(int fd) {
  struct stat info {};
  // A descriptor that cannot be examined counts as not regular.
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace host
