#pragma once
// The owner of an open file descriptor: it is closed when its owner goes, handed on when moved.
// The number may be read from a signal handler (an output finisher): it is a lock-free atomic.

#include <unistd.h>

#include <atomic>

namespace host {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return fd_.load(); }
  bool valid() const noexcept { return get() >= 0; }
  // The descriptor goes to the caller, who closes it.
  int release() noexcept { return fd_.exchange(-1); }
  // Closes it now; false when close(2) reported an error (for a file: data that may be lost).
  bool close() noexcept {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
  }
  // Closes what it holds and takes `fd`.
  void reset(int fd = -1) noexcept {
    close();
    fd_.store(fd);
  }

 private:
  std::atomic<int> fd_{-1};
};

}  // namespace host
