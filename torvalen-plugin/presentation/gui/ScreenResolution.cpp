/*
 * Writes a version byte 0 before the size. Reading skips the version byte without checking it,
 * then takes the width and height from the two 32-bit integers that follow.
 */
#include "presentation/gui/ScreenResolution.h"

#include <cstdint>

#include "engine/io/VArchive.h"

VArchive& operator<<(VArchive& ar, const ScreenResolution& r) {
  return ar << std::uint8_t(0) << std::int32_t(r.width) << std::int32_t(r.height);
}

VArchive& operator>>(VArchive& ar, ScreenResolution& r) {
  std::uint8_t version = 0;
  std::int32_t w = 0, h = 0;
  ar >> version >> w >> h;
  r.width = w;
  r.height = h;
  return ar;
}
