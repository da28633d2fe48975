#pragma once
// The render's progress on stderr when that is a terminal: one line redrawn in place as the
// steps are played, cleared when the render ends.

#include <cstdint>

class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t totalSteps);
  ~ProgressBar();

  void stepPlayed();

 private:
  void draw(int percent);

  std::uint64_t total_;
  std::uint64_t done_ = 0;
  int shown_ = -1;
  bool onTerminal_;
};
