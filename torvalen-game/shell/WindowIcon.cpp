/*
 * Draws a wheel icon in code. pixels shades each pixel of a Size×Size RGBA buffer by its distance
 * from the centre, in bands for tyre, rim, hub, spokes and background. setWindowIcons hands that
 * buffer to the video backend, and does nothing if there is none.
 */
#include "shell/WindowIcon.h"

#include <cmath>

#include "engine/video/IVVideoBackend.h"
#include "engine/video/VisVideo_cl.h"

std::vector<std::uint8_t> WindowIcon::pixels() {
  // The buffer starts zeroed, so pixels skipped by the continue stay fully transparent.
  std::vector<std::uint8_t> rgba(Size * Size * 4, 0);
  // With Size 64 the centre is 31.5, which puts the 64 pixels in symmetric pairs around it.
  const float centre = (Size - 1) * 0.5f;
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      float dx = x - centre;
      float dy = y - centre;
      // r is the distance in units of half the width (32). Corner (0,0) has dx = dy = -31.5,
      // distance ≈ 44.5, r ≈ 1.39, so it is left transparent.
      float r = std::sqrt(dx * dx + dy * dy) / (Size * 0.5f);
      std::uint8_t* p = &rgba[(y * Size + x) * 4];
      auto put = [p](int red, int green, int blue) {
        p[0] = std::uint8_t(red);
        p[1] = std::uint8_t(green);
        p[2] = std::uint8_t(blue);
        p[3] = 255;
      };
      // A spoke is a band where |dx| or |dy| < 3.2; the half-integer offsets ±0.5, ±1.5, ±2.5 make
      // it 6 pixels wide, inside r < 0.62.
      bool spoke = r < 0.62f && (std::fabs(dx) < Size * 0.05f || std::fabs(dy) < Size * 0.05f);
      if (r > 0.98f)
        continue; // transparent outside the tyre
      if (r > 0.74f)
        put(40, 38, 44); // tyre
      else if (r > 0.62f)
        put(86, 86, 253); // rim, in the title colour
      else if (r < 0.16f || spoke)
        put(235, 190, 60); // hub and spokes
      else
        put(24, 24, 32);
    }
  }
  return rgba;
}

void WindowIcon::setWindowIcons() {
  if (IVVideoBackend* window = Vision::Video.getBackend()) {
    std::vector<std::uint8_t> rgba = pixels();
    window->setIcon(Size, Size, rgba.data());
  }
}
