/*
 * Turns a count of steps into a whole percentage and rewrites the terminal line only when that
 * percentage differs from the one last shown.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 40;

}  // namespace

// A total of 0 becomes 1, so stepPlayed() never divides by zero.
ProgressBar::ProgressBar(std::uint64_t totalSteps)
    : total_(std::max<std::uint64_t>(totalSteps, 1)), onTerminal_(::isatty(STDERR_FILENO) == 1) {
  draw(0);
}

ProgressBar::~ProgressBar() {
  if (onTerminal_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
}

void ProgressBar::stepPlayed() {
  done_ = std::min(done_ + 1, total_);
  draw(static_cast<int>(done_ * 100 / total_));
}

void ProgressBar::draw(int percent) {
  if (!onTerminal_ || percent == shown_) return;
  shown_ = percent;
  // Rounded down: 37 percent fills 14 of 40 cells.
  const int filled = percent * kWidth / 100;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(kWidth - filled), '.');
  std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
  std::fflush(stderr);
}
