/*
 * Renders the soft particle and decal patterns pixel by pixel, from each pixel's position in a
 * -1..1 square, and tells how many words a list line of each pattern has. PlaceholderList::parse
 * uses wordCount both to recognise a soft pattern and to check its line. PlaceholderList::render
 * calls render first and draws its own patterns only when it returns false. The colour helpers
 * work on 0xRRGGBBAA values, with channel 0 as red and channel 3 as alpha.
 */
#include "SoftPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
float channel(std::uint32_t rgba, int index) {
  return float((rgba >> (24 - 8 * index)) & 0xFF);
}

// Blends each channel linearly, clamps it to 0..255 and rounds: t = 0 gives a, and t = 1 gives b.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    float v = channel(a, c) + (channel(b, c) - channel(a, c)) * t;
    out |= std::uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f) << (24 - 8 * c);
  }
  return out;
}

// Keeps RGB and scales only alpha, so f = 0.5 turns alpha FF into 127.5+0.5, which is 128.
std::uint32_t scaleAlpha(std::uint32_t rgba, float f) {
  float a = std::clamp(channel(rgba, 3) * f, 0.0f, 255.0f);
  return (rgba & 0xFFFFFF00u) | std::uint32_t(a + 0.5f);
}

// Smoothstep: 0, 0.5 and 1 map to themselves, with zero slope at both ends so that blends start
// and stop softly.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Value noise from a lattice of hashed values, four octaves: 0..1.
float hash(int x, int y, int seed) {
  // Mixes the lattice coordinates and the seed with unsigned wrap-around and keeps 16 bits, scaled
  // to 0..1; the same x, y and seed always give the same value.
  std::uint32_t h =
      std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFu) / 65535.0f;
}

// Blends the four lattice corners around (x, y), weighted by the smoothstep of the fractional
// parts so that cells join without creases.
float valueNoise(float x, float y, int seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = smooth(x - float(ix)), fy = smooth(y - float(iy));
  float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
  float c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Each octave doubles the frequency, halves the weight and shifts the seed by 101. Dividing by the
// weights' sum of 0.9375 keeps the result within 0..1.
float fractalNoise(float x, float y, int seed) {
  float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
  for (int octave = 0; octave < 4; ++octave) {
    sum += valueNoise(x, y, seed + octave * 101) * amplitude;
    total += amplitude;
    x *= 2.0f;
    y *= 2.0f;
    amplitude *= 0.5f;
  }
  return sum / total;
}
} // namespace

// The counts include name, width, height and the pattern word: two colours for radial, two colours
// and a seed for cloud, one colour for streak and glint.
std::size_t SoftPatterns::wordCount(const std::string& pattern) {
  if (pattern == "radial")
    return 6;
  if (pattern == "cloud")
    return 7;
  if (pattern == "streak" || pattern == "glint")
    return 5;
  return 0;
}

bool SoftPatterns::render(const PlaceholderList::Entry& e, VDdsImage& image) {
  if (wordCount(e.pattern) == 0)
    return false;
  for (int y = 0; y < e.height; ++y) {
    for (int x = 0; x < e.width; ++x) {
      // Pixel centre in -1..1 on both axes.
      float u = (float(x) + 0.5f) / float(e.width) * 2.0f - 1.0f;
      float v = (float(y) + 0.5f) / float(e.height) * 2.0f - 1.0f;
      // r is the distance from the centre: close to 1 at the middle of each edge and about 1.41 in
      // the corners.
      float r = std::sqrt(u * u + v * v);
      std::uint32_t c = 0;
      if (e.pattern == "radial") {
        // Outside the inscribed circle the edge colour is used as it is, so the corners of a quad
        // match its edge.
        c = r >= 1.0f ? e.colors[1] : mix(e.colors[0], e.colors[1], smooth(r));
      } else if (e.pattern == "cloud") {
        // The noise spans 0..6 lattice units across the image, and e.cell is its seed.
        float n = fractalNoise((u + 1.0f) * 3.0f, (v + 1.0f) * 3.0f, e.cell);
        // The noise pushes the rim in and out and mottles the inside.
        float edge = r * 1.15f + (n - 0.5f) * 0.6f;
        float inside = 1.0f - smooth(edge);
        c = mix(e.colors[1], e.colors[0], inside);
        // The rim of the square's inscribed circle is always transparent.
        float window = 1.0f - smooth((r - 0.7f) / 0.3f);
        // The window is 1 up to r = 0.7 and 0 from r = 1, so the alpha there is 0 whatever the
        // noise; inside, the noise is stretched into 0..1 for the alpha.
        c = scaleAlpha(c, std::clamp(0.55f + 0.9f * (n - 0.3f), 0.0f, 1.0f) * window);
      } else if (e.pattern == "streak") {
        // across is a Gaussian of u: 1 at the middle column and about 0.05 at |u| = 0.5. along
        // falls from 1 at v = 0 to 0 at the top and the bottom.
        float across = std::exp(-(u * 3.5f) * (u * 3.5f));
        float along = std::pow(std::max(0.0f, 1.0f - std::fabs(v)), 1.5f);
        c = scaleAlpha(e.colors[0], across * along);
      } else { // glint
        // Two thin Gaussian arms along the axes, each fading linearly to its end, plus a round
        // core. The stronger arm plus the core, capped at 1, scales the alpha, so the diagonals
        // stay dark.
        float armX = std::exp(-(v * 9.0f) * (v * 9.0f)) * std::max(0.0f, 1.0f - std::fabs(u));
        float armY = std::exp(-(u * 9.0f) * (u * 9.0f)) * std::max(0.0f, 1.0f - std::fabs(v));
        float core = std::exp(-(r * 3.0f) * (r * 3.0f));
        c = scaleAlpha(e.colors[0], std::min(1.0f, std::max(armX, armY) + core));
      }
      // Same byte order as PlaceholderList's pixel writer: R, G, B, A.
      std::uint8_t* p = &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
      p[0] = std::uint8_t(c >> 24);
      p[1] = std::uint8_t(c >> 16);
      p[2] = std::uint8_t(c >> 8);
      p[3] = std::uint8_t(c);
    }
  }
  return true;
}
