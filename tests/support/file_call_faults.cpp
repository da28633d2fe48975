/*
 * Stands between the program and its file system calls, so that a test can make a chosen one fail.
 * Each `__wrap_` function asks Faulted first and then either reports an error or passes on to its
 * `__real_` counterpart; these are the names the linker's --wrap option uses. Arm sets the fault
 * and restarts the count, Disarm lets calls through uncounted, and Counted tells how many were
 * seen. The state is plain globals without locking: a forked child works on its own copy, and its
 * count does not reach the parent.
 */
#include "file_call_faults.h"

#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace file_faults {
namespace {

bool armed = false;
Fault armedFault = Fault::None;
int armedStep = 0;
int armedSignal = SIGKILL;
int counted = 0;
// Set by the armed write itself and cleared only by Arm, so the disk stays full across Disarm and
// is merely not consulted.
bool diskFull = false;

enum class Call { Open, Write, Other };

// Counts the call; true when it is to fail (errno set), after killing the process where asked.
bool Faulted(Call call, int error) {
  if (!armed) return false;
  // Once full, writes fail without being counted, and other calls such as close or unlink still
  // work.
  if (diskFull) {
    if (call == Call::Write) {
      errno = ENOSPC;
      return true;
    }
    return false;
  }
  if (armedFault == Fault::DiskFull && call != Call::Write) return false;
  // Steps count from 1, so step 0 never matches and just counts. With DiskFull at step 2, the
  // calls open, write, fsync, write reach it at the second write, as the others returned above.
  if (++counted != armedStep) return false;
  switch (armedFault) {
    // The signal arrives before the real call, so the file system shows the state just ahead of
    // this step. Should the process survive it, the call goes ahead.
    case Fault::Kill:
      ::raise(armedSignal);
      return false;
    case Fault::Refuse:
      errno = error;
      return true;
    case Fault::DiskFull:
      diskFull = true;
      return false;  // this write goes half through (see __wrap_write)
    case Fault::None:
      return false;
  }
  return false;
}

}  // namespace

void Arm(Fault fault, int step, int signal) {
  armed = true;
  armedSignal = signal;
  armedFault = fault;
  armedStep = step;
  counted = 0;
  diskFull = false;
}

void Disarm() { armed = false; }

// Still readable after Disarm: a run with Fault::None gives the number of steps that later runs
// can go through one by one.
int Counted() { return counted; }

}  // namespace file_faults

using file_faults::Call;
using file_faults::Faulted;

extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
int __real_openat(int dir, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);
int __real_link(const char* from, const char* to);
int __real_linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int __real_unlink(const char* path);
int __real_unlinkat(int dir, const char* path, int flags);
int __real_fchmod(int fd, mode_t mode);
int __real_ftruncate(int fd, off_t length);
int __real_mkstemp(char* pattern);
int __real_mkostemp(char* pattern, int flags);

// Open's mode is a variadic argument that callers pass only when a file may be created, and
// reading an absent one is undefined. The macro needs the last named parameter to be called
// `flags`, and it declares `mode`, which is 0 where none was read.
#define KLOPF_MODE_ARGUMENT                       \
  mode_t mode = 0;                                \
  if (flags & (O_CREAT | O_TMPFILE)) {            \
    va_list arguments;                            \
    va_start(arguments, flags);                   \
    mode = static_cast<mode_t>(va_arg(arguments, int)); \
    va_end(arguments);                            \
  }

int __wrap_open(const char* path, int flags, ...) {
  KLOPF_MODE_ARGUMENT
  if (Faulted(Call::Open, EACCES)) return -1;
  return __real_open(path, flags, mode);
}

int __wrap_open64(const char* path, int flags, ...) {
  KLOPF_MODE_ARGUMENT
  if (Faulted(Call::Open, EACCES)) return -1;
  return __real_open64(path, flags, mode);
}

int __wrap_openat(int dir, const char* path, int flags, ...) {
  KLOPF_MODE_ARGUMENT
  if (Faulted(Call::Open, EACCES)) return -1;
  return __real_openat(dir, path, flags, mode);
}

ssize_t __wrap_write(int fd, const void* data, size_t size) {
  // Taken before Faulted, which may set the flag: only the write that turns it on goes half
  // through, 50 of 100 bytes, and returns that short count.
  const bool wasFull = file_faults::diskFull;
  if (Faulted(Call::Write, EIO)) return -1;
  if (!wasFull && file_faults::diskFull) return __real_write(fd, data, size / 2);
  return __real_write(fd, data, size);
}

int __wrap_fsync(int fd) { return Faulted(Call::Other, EIO) ? -1 : __real_fsync(fd); }
int __wrap_fdatasync(int fd) { return Faulted(Call::Other, EIO) ? -1 : __real_fdatasync(fd); }

// A refused close still frees the descriptor, as the kernel's does.
int __wrap_close(int fd) {
  if (Faulted(Call::Other, EIO)) {
    __real_close(fd);
    // Set again because the real close may have changed errno.
    errno = EIO;
    return -1;
  }
  return __real_close(fd);
}

int __wrap_rename(const char* from, const char* to) { return Faulted(Call::Other, EACCES) ? -1 : __real_rename(from, to); }
int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to) {
  return Faulted(Call::Other, EACCES) ? -1 : __real_renameat(fromDir, from, toDir, to);
}
int __wrap_link(const char* from, const char* to) { return Faulted(Call::Other, EACCES) ? -1 : __real_link(from, to); }
int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return Faulted(Call::Other, EACCES) ? -1 : __real_linkat(fromDir, from, toDir, to, flags);
}
int __wrap_unlink(const char* path) { return Faulted(Call::Other, EACCES) ? -1 : __real_unlink(path); }
int __wrap_unlinkat(int dir, const char* path, int flags) {
  return Faulted(Call::Other, EACCES) ? -1 : __real_unlinkat(dir, path, flags);
}
int __wrap_fchmod(int fd, mode_t mode) { return Faulted(Call::Other, EIO) ? -1 : __real_fchmod(fd, mode); }
int __wrap_ftruncate(int fd, off_t length) { return Faulted(Call::Other, EIO) ? -1 : __real_ftruncate(fd, length); }
// Temporary files count as opens, as creating one opens it too.
int __wrap_mkstemp(char* pattern) { return Faulted(Call::Open, EACCES) ? -1 : __real_mkstemp(pattern); }
int __wrap_mkostemp(char* pattern, int flags) {
  return Faulted(Call::Open, EACCES) ? -1 : __real_mkostemp(pattern, flags);
}

}  // extern "C"
