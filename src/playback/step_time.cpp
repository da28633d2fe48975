#include "playback/step_time.h"

#include <cmath>

std::uint16_t StepTimeMs(double tempo, std::uint16_t previous) {
  if (!(tempo > 0)) return previous;  // also a tempo that is not a number
  const double ms = std::round(15000.0 / tempo);
  return ms > 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(ms);
}
