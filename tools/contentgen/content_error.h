#pragma once
// A fault in a content source, with the line it was found on (0: the file as a whole).

#include <stdexcept>
#include <string>

namespace contentgen {

class ContentError : public std::runtime_error {
 public:
  ContentError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace contentgen
