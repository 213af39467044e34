/*
 * Computes one octave of gradient noise at a point from a fixed permutation table, then sums
 * several octaves over an advancing time into one weighted value.
 */
#include "framework/VantelNoiseGenerator.h"

#include <cmath>

namespace {
// Ken Perlin's reference permutation.
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Maps a table entry to a gradient of size 1 to 8 from its low three bits, negated when bit 3 is
// set; e.g. 13 gives -6.
float gradient(int hash) {
  int g = (hash & 7) + 1;
  return (hash & 8) ? static_cast<float>(-g) : static_cast<float>(g);
}

// Table index of a lattice position; wraps negative positions too.
int wrap(long long i) {
  // Masking keeps the low eight bits, so -1 maps to 255 and 256 to 0, always inside the table.
  return static_cast<int>(i & 255);
}
} // namespace

float VantelNoiseGenerator::noise1(float x) {
  long long i = static_cast<long long>(x); // truncated towards zero
  if (x <= 0.0f)
    i -= 1;
  // t0 is the offset from the left lattice point, t1 from the right one; e.g. x = 2.25 gives i =
  // 2, t0 = 0.25, t1 = -0.75.
  float t0 = x - static_cast<float>(i);
  float t1 = t0 - 1.0f;
  // Each point's share fades as (1 - t²)⁴: about 0.77 for t0 = 0.25 and about 0.037 for t1 =
  // -0.75.
  float a = 1.0f - t0 * t0;
  float b = 1.0f - t1 * t1;
  a *= a;
  a *= a;
  b *= b;
  b *= b;
  return 0.395f * (gradient(kPerm[wrap(i)]) * t0 * a + gradient(kPerm[wrap(i + 1)]) * t1 * b);
}

void VantelNoiseGenerator::update(float dt) {
  time += dt;
  float f = frequency;
  float amplitude = 1.0f;
  float sum = 0.0f;
  float weight = 0.0f;
  // Example: two octaves with persistence 0.5 and lacunarity 2 weigh 1 + 0.5 = 1.5, so value =
  // (n(t·f) + 0.5·n(2t·f)) / 1.5.
  for (int o = 0; o < octaves; ++o) {
    sum += noise1(time * f) * amplitude;
    weight += amplitude;
    amplitude *= persistence;
    f *= lacunarity;
  }
  // Without octaves there is nothing to weigh: stay silent instead of NaN.
  value = weight != 0.0f ? sum / weight : 0.0f;
}
