/*
 * Accepts 1 to maxSize pixels per side; for example, 0 x 600 fails with a message naming the
 * range.
 */
#include "engine/video/VVideoLimits.h"

#include <cstdio>

bool VVideoLimits::isValidSize(int width, int height, std::string& error) {
  if (width >= 1 && height >= 1 && width <= maxSize && height <= maxSize)
    return true;
  char text[96];
  std::snprintf(text, sizeof(text), "invalid video size %d x %d (1 to %d per side)", width, height, maxSize);
  error = text;
  return false;
}
