/*
 * Turns a tempo into a step length and divides a pair of steps by the swing's percentage.
 */
#include "playback/step_time.h"

#include <algorithm>
#include <cmath>

std::uint16_t StepTimeMs(double tempo, std::uint16_t previous) {
  if (!(tempo > 0)) return previous;  // also a tempo that is not a number
  const double ms = std::round(15000.0 / tempo);
  return ms > 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(ms);
}

std::uint16_t SwungStepTimeMs(std::uint16_t stepTime, SwingPart part, int percent) {
  if (part == SwingPart::Unpaired) return stepTime;
  const long pair = 2L * stepTime;
  const long first = std::lround(static_cast<double>(pair) * percent / 100.0);
  // At 188 ms and 66 percent the pair of 376 splits into 248 and 128.
  return static_cast<std::uint16_t>(std::clamp(part == SwingPart::First ? first : pair - first, 0L, 65535L));
}
