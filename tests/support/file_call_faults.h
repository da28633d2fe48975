#pragma once
// Fault injection at the file system calls: a test binary linked with the wrappers of
// file_call_faults.cmake routes the calls that change files (open, write, fsync, close, rename,
// link, unlink, chmod ...) of its own code through here. While armed, the calls are counted, and
// the one at the armed step meets its fault: the process gets a signal there (SIGKILL, or
// another that ends it), the call is refused, or the disk is full from that write on. Meant for a forked child; the parent looks at the
// files afterwards.

#include <csignal>

namespace file_faults {

enum class Fault {
  None,      // only count the calls
  Kill,      // the signal of Arm (SIGKILL unless told) raised before the call at the step
  Refuse,    // the call at the step fails (EIO; EACCES for opens, renames and links)
  DiskFull,  // the write at the step (counted among writes only) writes half, every later write gets ENOSPC
};

void Arm(Fault fault, int step, int signal = SIGKILL);
void Disarm();
// Calls counted since Arm (writes only with DiskFull).
int Counted();

}  // namespace file_faults
