/*
 * Owns the single pixel buffer, which is null until allocated.
 */
#include "splash/splash_buffer.h"

std::unique_ptr<SplashPixels> SplashBuffer;

void AllocateSplashBuffer() {
  if (!SplashBuffer) SplashBuffer = std::make_unique<SplashPixels>();
}
