#pragma once
// Where an output of the render goes, chosen by what stands at its path:
// - "-": standard output, written directly as the render goes (not a terminal);
// - a device, a named pipe: written directly as the render goes;
// - a directory: refused;
// - a regular file or a new name: the file appears only once it is complete. It is written
//   under a hidden temporary name in the real file's own directory (a symbolic link is followed
//   and stays a link, as the program's saves do) and renamed over it by commit(), keeping the
//   old file's mode. Until then, when the render fails and when a signal ends it, the target is
//   untouched and the temporary file is removed. A temporary file of the same output that a
//   killed render left (one no render holds locked) is removed before the new one is made.

#include <memory>
#include <string>

#include "host/process/output_finishers.h"

class OutputFile {
 public:
  // Opens the output; throws RenderError when it cannot be written.
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The name in messages ("standard output" for "-").
  const std::string& name() const { return name_; }
  // The open file for the sink that writes it, handed over once; the sink closes it.
  int takeDescriptor();
  // Whether it is written under a temporary name, whose size can be looked at before commit().
  bool replaces() const { return !temporary_.empty(); }
  const std::string& temporaryPath() const { return temporary_; }
  // Puts a replacement in the target's place (nothing to do for a direct output); throws
  // RenderError when that fails.
  void commit();

  // Removes the temporary file of every output not committed (a render that ends at once).
  static void RemoveAllUncommitted();

 private:
  void openTemporary();

  std::string name_;
  std::string real_;  // the target, links followed
  std::string temporary_;
  int fd_ = -1;
  int lock_ = -1;  // holds the temporary file's lock until it has its name or is gone
  unsigned mode_ = 0;  // the replacement's mode
  std::unique_ptr<host::TemporaryFileRemoval> removal_;
  bool committed_ = false;
};
