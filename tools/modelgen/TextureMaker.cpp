/*
 * Builds square RGBA textures pixel by pixel from a seeded hash-based value noise, so the same
 * arguments give the same image. noise blends four hashed lattice values, and fractal sums three
 * of them at different cell sizes. Each generator starts from an opaque white blank image and
 * picks a colour per pixel from noise tests and pixel position. It writes that colour through put,
 * which clamps every channel to 0..255. burnt instead copies a finished image and darkens it,
 * keeping its alpha.
 */
#include "TextureMaker.h"

#include <algorithm>
#include <cmath>

namespace {
// Mixes the bits of x with xor-shifts and multiplies, so neighbouring inputs give unrelated
// outputs and equal inputs give equal outputs.
std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Value noise in 0..1 on a grid of `cell` pixels, smoothly interpolated.
float noise(int x, int y, int cell, std::uint32_t seed) {
  // Value at lattice corner (gx, gy): the low 16 bits of the hash scaled to 0..1.
  auto at = [&](int gx, int gy) {
    return float(hash(std::uint32_t(gx) * 73856093U ^ std::uint32_t(gy) * 19349663U ^ seed) & 0xFFFF) /
           65535.0f;
  };
  float fx = float(x) / float(cell), fy = float(y) / float(cell);
  // floor rather than truncation, so negative coordinates still land in the cell to their lower
  // left.
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - float(ix), ty = fy - float(iy);
  // Smoothstep 3t²−2t³ flattens the blend at cell edges; t = 0.25 becomes 0.15625 and 0.5 stays
  // 0.5.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  // Bilinear: lerp along x on the top and bottom edges, then lerp those two results by ty.
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
float fractal(int x, int y, std::uint32_t seed) {
  // The weights add up to 1, so the sum stays in 0..1; the 16-, 6- and 2-pixel cells add coarse,
  // medium and fine detail.
  return 0.5f * noise(x, y, 16, seed) + 0.3f * noise(x, y, 6, seed + 1) + 0.2f * noise(x, y, 2, seed + 2);
}
VDdsImage blank(int size) {
  VDdsImage img;
  img.width = img.height = size;
  // Every byte is 255 (opaque white). The size is multiplied in size_t, not int.
  img.rgba.assign(std::size_t(size) * std::size_t(size) * 4, 255);
  return img;
}
void put(VDdsImage& img, int x, int y, float r, float g, float b, float a = 255.0f) {
  // No bounds check: x and y must lie inside the image.
  std::uint8_t* p = &img.rgba[std::size_t((y * img.width + x) * 4)];
  // Clamping before narrowing saturates instead of wrapping; 250 × 1.12 = 280 is written as 255.
  p[0] = std::uint8_t(std::clamp(r, 0.0f, 255.0f));
  p[1] = std::uint8_t(std::clamp(g, 0.0f, 255.0f));
  p[2] = std::uint8_t(std::clamp(b, 0.0f, 255.0f));
  p[3] = std::uint8_t(std::clamp(a, 0.0f, 255.0f));
}
} // namespace

namespace TextureMaker {

VDdsImage paintedPanels(int size, Rgb paint, Rgb seam, int panels, std::uint32_t seed) {
  VDdsImage img = blank(size);
  // Panel pitch in pixels; panels below 1 count as 1, and the pitch is at least 4. Size 256 with 4
  // panels gives 64.
  int step = std::max(size / std::max(panels, 1), 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float n = fractal(x, y, seed);
      // shade spans 0.82..1.12, so plain paint can come out brighter than its colour.
      float shade = 0.82f + 0.3f * n;
      int sx = x % step, sy = y % step;
      bool seamLine = sx == 0 || sy == 0;
      // Points within √2 of (3,3) in each panel, a 3×3 block near the panel's top-left corner.
      bool rivet = (sx - 3) * (sx - 3) + (sy - 3) * (sy - 3) <= 2;
      // Scratches show the bare metal.
      bool wear = noise(x, y, 3, seed + 9) > 0.86f;
      // The seam wins over the rivet, the rivet over wear, and wear over paint.
      if (seamLine)
        put(img, x, y, seam.r * shade, seam.g * shade, seam.b * shade);
      else if (rivet)
        put(img, x, y, 200 * shade, 200 * shade, 190 * shade);
      else if (wear)
        put(img, x, y, 150 * shade, 148 * shade, 140 * shade);
      else
        put(img, x, y, paint.r * shade, paint.g * shade, paint.b * shade);
    }
  }
  return img;
}

VDdsImage livery(int size, Rgb paint, Rgb stripe, Rgb trim, std::uint32_t seed) {
  // The base is four panels with the trim colour on the seams; the overlays below replace only
  // some pixels.
  VDdsImage img = paintedPanels(size, paint, trim, 4, seed);
  int c = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float n = 0.88f + 0.2f * fractal(x, y, seed + 5);
      int d = std::abs(x - c);
      // Two vertical bands mirrored about the centre column. For size 256: 16 < d < 41, columns
      // 88..111 and 145..168.
      bool band = (d > size / 16 && d < size / 16 + size / 10);
      int dx = x - c, dy = y - size * 3 / 4;
      // Disc centred at (c, 3/4 of size) with radius size/7. The ring is its outer part beyond
      // size/9; for 256 that is radii 28..36.
      bool disc = dx * dx + dy * dy < (size / 7) * (size / 7);
      bool ring = disc && dx * dx + dy * dy > (size / 9) * (size / 9);
      // Pixels outside the ring, disc and bands keep the panel colour.
      if (ring)
        put(img, x, y, trim.r * n, trim.g * n, trim.b * n);
      else if (disc)
        put(img, x, y, 235 * n, 235 * n, 225 * n);
      else if (band)
        put(img, x, y, stripe.r * n, stripe.g * n, stripe.b * n);
    }
  }
  return img;
}

VDdsImage tyre(int size, std::uint32_t seed) {
  VDdsImage img = blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float n = 0.8f + 0.3f * fractal(x, y, seed);
      // Chevron tread blocks across the tyre.
      int t = (x + std::abs(y - size / 2) / 2) % (size / 8);
      bool groove = t < size / 32;
      float v = groove ? 18.0f : 46.0f;
      put(img, x, y, v * n, v * n, v * n * 1.05f);
    }
  }
  return img;
}

VDdsImage metal(int size, Rgb tint, std::uint32_t seed) {
  VDdsImage img = blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Scaling y by 16 makes the noise change fast down y and slowly along x, giving streaks
      // along x. brush spans 0.85..1.1.
      float brush = noise(x, y * 16, 4, seed) * 0.25f + 0.85f;
      float n = brush + 0.1f * fractal(x, y, seed + 3);
      put(img, x, y, tint.r * n, tint.g * n, tint.b * n);
    }
  }
  return img;
}

VDdsImage crystal(int size, Rgb tint, std::uint32_t seed) {
  VDdsImage img = blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Facets: bands of brightness along two diagonals.
      float f = 0.55f + 0.25f * std::sin(float(x + y) * 0.35f) + 0.2f * std::sin(float(x - 2 * y) * 0.21f);
      float n = f + 0.15f * fractal(x, y, seed);
      // The +40 lifts every channel, so even the darkest facets are not black.
      put(img, x, y, tint.r * n + 40, tint.g * n + 40, tint.b * n + 40);
    }
  }
  return img;
}

VDdsImage planks(int size, Rgb wood, std::uint32_t seed) {
  VDdsImage img = blank(size);
  // Four planks, each size/4 rows tall.
  int plank = size / 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The noise varies quickly across x and slowly down y. The per-plank offset of 37 gives each
      // plank its own grain.
      float grain = 0.8f + 0.25f * noise(x * 6, y / 2 + (y / plank) * 37, 8, seed);
      // Dark gap on the first row of each plank and in a 3-pixel border at the left and right.
      bool gap = y % plank == 0 || x < 3 || x >= size - 3;
      // Nails sit about 8 pixels in from each side, at each plank's middle row ±1.
      bool nail = (std::abs(x - 8) < 2 || std::abs(x - size + 9) < 2) && std::abs(y % plank - plank / 2) < 2;
      if (gap)
        put(img, x, y, wood.r * 0.35f, wood.g * 0.35f, wood.b * 0.35f);
      else if (nail)
        put(img, x, y, 70, 70, 75);
      else
        put(img, x, y, wood.r * grain, wood.g * grain, wood.b * grain);
    }
  }
  return img;
}

VDdsImage skin(int size, Rgb base, Rgb spots, std::uint32_t seed) {
  VDdsImage img = blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float n = 0.85f + 0.25f * fractal(x, y, seed);
      // A coarse 10-pixel noise above 0.68 marks spot areas.
      bool spot = noise(x, y, 10, seed + 4) > 0.68f;
      Rgb c = spot ? spots : base;
      put(img, x, y, c.r * n, c.g * n, c.b * n);
    }
  }
  return img;
}

VDdsImage burnt(const VDdsImage& image, std::uint32_t seed) {
  // Works on a copy; the input image is unchanged.
  VDdsImage img = image;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      std::uint8_t* p = &img.rgba[std::size_t((y * img.width + x) * 4)];
      float soot = noise(x, y, 12, seed) * 0.6f + noise(x, y, 3, seed + 1) * 0.4f;
      // Keeps 12%–37% of the colour; more soot keeps less.
      float keep = 0.12f + 0.25f * (1.0f - soot);
      // Small warm offsets keep burnt areas off pure black.
      float r = p[0] * keep + 18, g = p[1] * keep + 15, b = p[2] * keep + 13;
      // About one pixel in 97, chosen by a hash of its position, becomes a bright ember speck.
      if (hash(std::uint32_t(x * 131 + y * 7919) ^ seed) % 97 == 0) {
        r = 230;
        g = 110;
        b = 30;
      }
      // Alpha is read from the pixel before put overwrites it, so transparency is kept.
      put(img, x, y, r, g, b, p[3]);
    }
  }
  return img;
}

} // namespace TextureMaker
