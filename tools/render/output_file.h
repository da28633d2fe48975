#pragma once
// An output file that appears only once it is complete: it is written under a temporary name
// in the target's own directory and renamed to the target by commit(). Until then, and when
// the render fails, the target is untouched and the temporary file is removed.

#include <string>

class OutputFile {
 public:
  // Creates the temporary file; throws RenderError when the directory takes no file.
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }
  // Renames the temporary file to the target; throws RenderError when that fails.
  void commit();

  // Removes the temporary file of every output not committed (a render that ends at once).
  static void RemoveAllUncommitted();

 private:
  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};
