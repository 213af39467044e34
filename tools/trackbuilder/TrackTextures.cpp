/*
 * Draws every track texture procedurally and writes each one as a DDS file. Each picture is filled
 * pixel by pixel from tiling value noise layered into fractal noise, soft bands across u and
 * cell-based stones. Every layer is keyed by a fixed seed, so every run draws the same pixels.
 * Lattice lookups and pixel access wrap around the picture, which lets the noise repeat across the
 * picture's edges. The public functions map a surface, theme or zone kind to its file name and
 * picture and fall back to a default for unknown keys; writeAll draws and writes them in turn.
 */
#include "TrackTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "TrackDescription.h"

namespace {
struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb operator*(Rgb c, float f) {
  return {c.r * f, c.g * f, c.b * f};
}
Rgb operator+(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb mix(Rgb a, Rgb b, float t) {
  return a * (1.0f - t) + b * t;
}
// Splits a 0xRRGGBB value into three channels in 0..1; bits above the low 24 are ignored.
Rgb hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f};
}

// Smoothstep: clamps t to 0..1 and eases it so the slope is zero at both ends, e.g. 0.25 gives
// 0.15625.
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps the low 24 bits of the hash and scales them so the result spans exactly 0..1 inclusive.
float rand01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) & 0xffffff) / 16777215.0f;
}

// A modulo that is never negative for a positive period, e.g. wrap(-1, 8) is 7, so lattice and
// pixel indices left of zero wrap to the far side.
int wrap(int i, int period) {
  return ((i % period) + period) % period;
}

// Value noise that repeats every `period` lattice cells; x and y in cells.
float tileNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
  // Blends the four surrounding lattice values bilinearly with smoothstepped weights; the lattice
  // indices wrap by the period, so x equal to periodX gives the same value as x equal to 0.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = smooth(x - static_cast<float>(ix)), fy = smooth(y - static_cast<float>(iy));
  auto at = [&](int i, int j) { return rand01(wrap(i, periodX), wrap(j, periodY), seed); };
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise in 0..1 over a picture of w x h pixels that tiles; `cells`
// is the coarsest lattice across the width.
float fbm(int px, int py, int w, int h, int cells, int octaves, std::uint32_t seed) {
  // Each octave doubles the lattice across the width and halves its weight, and cy keeps cells
  // roughly square on non-square pictures and at least one tall. Dividing by the summed weights
  // keeps the result in 0..1, e.g. three octaves weigh 1, 0.5 and 0.25 over 1.75. Each octave gets
  // its own seed, and since the lattice counts are whole numbers every octave tiles over w by h.
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  int cx = cells;
  for (int o = 0; o < octaves; ++o) {
    const int cy = std::max(1, cx * h / w);
    sum += amp * tileNoise(static_cast<float>(px) * static_cast<float>(cx) / static_cast<float>(w),
                           static_cast<float>(py) * static_cast<float>(cy) / static_cast<float>(h), cx, cy,
                           seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    cx *= 2;
  }
  return sum / norm;
}

// An RGB float picture of w by h pixels stored row by row; at() wraps both coordinates, so a
// lookup outside the picture lands on the opposite edge.
class Picture {
public:
  Picture(int w, int h) : m_w(w), m_h(h), m_px(static_cast<std::size_t>(w * h)) {}
  int width() const { return m_w; }
  int height() const { return m_h; }
  Rgb& at(int x, int y) { return m_px[static_cast<std::size_t>(wrap(y, m_h) * m_w + wrap(x, m_w))]; }
  template <class F> void fill(F f) {
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        at(x, y) = f(x, y);
  }
  VDdsImage image() const {
    VDdsImage img;
    img.width = m_w;
    img.height = m_h;
    // Converts to 8-bit RGBA, clamping each channel to 0..1 and rounding to nearest; alpha is
    // always opaque.
    img.rgba.resize(static_cast<std::size_t>(m_w * m_h * 4));
    for (std::size_t i = 0; i < m_px.size(); ++i) {
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      img.rgba[i * 4] = byte(m_px[i].r);
      img.rgba[i * 4 + 1] = byte(m_px[i].g);
      img.rgba[i * 4 + 2] = byte(m_px[i].b);
      img.rgba[i * 4 + 3] = 255;
    }
    return img;
  }

private:
  int m_w, m_h;
  std::vector<Rgb> m_px;
};

// A band of u (0..1) with soft edges, in 0..1.
float band(float u, float from, float to, float soft) {
  // The product of a rising edge at `from` and a falling edge at `to`, each `soft` wide; for a
  // band much wider than `soft` the value is about 0.5 at either bound and 1 well inside it.
  return smooth((u - from) / soft + 0.5f) * smooth((to - u) / soft + 0.5f);
}

// Irregular stones on a grid of cells: the cell's random tint and how far a
// pixel lies inside its stone (0 in the mortar).
struct Stone {
  float tint;
  float inside;
};
// Odd rows shift by half a cell when offsetRows is set. `edge` is the pixel distance to the
// nearest cell border; inside is 0 within `mortar` pixels of it and ramps to 1 over the next two
// pixels, e.g. with mortar 2 a pixel 3 px in gets smooth(0.5), which is 0.5.
Stone stones(int x, int y, int cellW, int cellH, bool offsetRows, float mortar, std::uint32_t seed) {
  int row = y / cellH;
  int sx = x + (offsetRows && (row & 1) ? cellW / 2 : 0);
  int col = sx / cellW;
  const float fx = static_cast<float>(sx % cellW) / static_cast<float>(cellW);
  const float fy = static_cast<float>(y % cellH) / static_cast<float>(cellH);
  const float edge = std::min(std::min(fx, 1.0f - fx) * static_cast<float>(cellW),
                              std::min(fy, 1.0f - fy) * static_cast<float>(cellH));
  return {rand01(col, row, seed), smooth((edge - mortar) / 2.0f)};
}

VDdsImage roadAsphalt() {
  Picture p(512, 512);
  p.fill([&](int x, int y) {
    // u runs across the road and v along it, both taken at pixel centres; grain, patches and
    // stones each draw on their own seed.
    const float u = (static_cast<float>(x) + 0.5f) / 512.0f, v = (static_cast<float>(y) + 0.5f) / 512.0f;
    const float grain = fbm(x, y, 512, 512, 64, 3, 1);
    const float patches = fbm(x, y, 512, 512, 4, 3, 2);
    Rgb c = mix(hex(0x2b2c2f), hex(0x45464a), grain * 0.8f + patches * 0.3f);
    // Sparse light stones in the surface.
    if (rand01(x, y, 3) > 0.985f)
      c = mix(c, hex(0x7a7a78), 0.6f);
    // Tyre-worn lanes, a little darker.
    c = c * (1.0f - 0.08f * (band(u, 0.22f, 0.36f, 0.08f) + band(u, 0.64f, 0.78f, 0.08f)));
    // Shoulders beyond the edge lines.
    const float shoulder = 1.0f - band(u, 0.03f, 0.97f, 0.01f);
    c = mix(c, hex(0x55504a) * (0.8f + 0.4f * grain), shoulder);
    // Solid edge lines and a dashed centre line (6 m dash, 6 m gap).
    const float white = band(u, 0.045f, 0.075f, 0.006f) + band(u, 0.925f, 0.955f, 0.006f);
    // The dash covers v 0.05..0.45, so one dash and one gap fall in each repeat of the picture
    // along the road.
    const float dash = band(u, 0.488f, 0.512f, 0.006f) * band(v, 0.05f, 0.45f, 0.01f);
    const float wear = 0.85f + 0.15f * grain;
    c = mix(c, hex(0xe8e8e0) * wear, std::min(1.0f, white));
    c = mix(c, hex(0xf0c838) * wear, dash);
    return c;
  });
  return p.image();
}

VDdsImage roadDirt() {
  Picture p(512, 512);
  p.fill([&](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / 512.0f, v = (static_cast<float>(y) + 0.5f) / 512.0f;
    const float grain = fbm(x, y, 512, 512, 48, 4, 21);
    const float big = fbm(x, y, 512, 512, 3, 3, 22);
    Rgb c = mix(hex(0x7a5a3a), hex(0xa68459), grain * 0.7f + big * 0.4f);
    if (rand01(x, y, 23) > 0.97f)
      c = mix(c, hex(0xc9b79a), 0.7f); // pebbles
    // Two packed ruts.
    c = c * (1.0f - 0.18f * (band(u, 0.24f, 0.34f, 0.06f) + band(u, 0.66f, 0.76f, 0.06f)));
    // Red and white kerbs at both edges, 3 m stripes.
    const float kerb = 1.0f - band(u, 0.06f, 0.94f, 0.008f);
    // Four red and white cycles along v in each picture give eight kerb stripes per repeat.
    const bool red = std::fmod(v * 4.0f, 1.0f) < 0.5f;
    const Rgb kerbColour = (red ? hex(0xb8382c) : hex(0xe6e2d8)) * (0.85f + 0.15f * grain);
    c = mix(c, kerbColour, kerb);
    return c;
  });
  return p.image();
}

VDdsImage roadCobble() {
  Picture p(512, 512);
  p.fill([&](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / 512.0f;
    const float grain = fbm(x, y, 512, 512, 64, 3, 31);
    const Stone s = stones(x, y, 32, 24, true, 2.0f, 32);
    Rgb stone = mix(hex(0x6c6a66), hex(0x9a958c), s.tint) * (0.85f + 0.3f * grain);
    Rgb c = mix(hex(0x3a3632), stone, s.inside);
    // Kerb stones of pale granite along both edges, with a dark gutter.
    const float kerb = 1.0f - band(u, 0.07f, 0.93f, 0.006f);
    // Kerb cells are a full picture wide and 48 rows tall, so kerb stones are parted only by
    // joints every 48 rows, plus dark mortar within two pixels of the picture's outer edges.
    const Stone k = stones(x, y, 512, 48, false, 2.0f, 33);
    c = mix(c,
            mix(hex(0x3c3a37), mix(hex(0xbab4a6), hex(0xd8d2c4), k.tint) * (0.9f + 0.2f * grain), k.inside),
            kerb);
    // Gutters sit just inside the kerb band's inner edge; the sum is capped at 1, so the darkening
    // never exceeds 45%.
    const float gutter = band(u, 0.07f, 0.085f, 0.004f) + band(u, 0.915f, 0.93f, 0.004f);
    c = c * (1.0f - 0.45f * std::min(1.0f, gutter));
    return c;
  });
  return p.image();
}

VDdsImage roadMetal() {
  Picture p(512, 512);
  p.fill([&](int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / 512.0f;
    const float grain = fbm(x, y, 512, 512, 96, 2, 41);
    const float stains = fbm(x, y, 512, 512, 4, 4, 42);
    Rgb c = mix(hex(0x3b4046), hex(0x5b626a), grain * 0.5f + stains * 0.5f);
    // Plates with seams and rivets.
    const int px = x % 128, py = y % 128;
    // Plates are 128 px square with a 2 px seam along their top and left edges; rivets are discs
    // of squared radius under 7 at the centre of each 32 px column, 8 px from the top and bottom
    // of each plate.
    if (px < 2 || py < 2)
      c = hex(0x1d2024);
    const int rx = px % 32, ry = py;
    if ((rx - 16) * (rx - 16) + (ry - 8) * (ry - 8) < 7 ||
        (rx - 16) * (rx - 16) + (ry - 120) * (ry - 120) < 7)
      c = hex(0x8a9198);
    // Diamond tread.
    if (((x + y) % 16 == 0 || (x - y + 512) % 16 == 0) && grain > 0.45f)
      c = c * 1.15f;
    // Yellow and black hazard stripes along the edges.
    const float edge = 1.0f - band(u, 0.07f, 0.93f, 0.006f);
    // The stripes run diagonally, 24 px wide, counted along x + y.
    const bool yellow = ((x + y) / 24) % 2 == 0;
    c = mix(c, (yellow ? hex(0xe0b020) : hex(0x1a1a1a)) * (0.85f + 0.3f * grain), edge);
    return c;
  });
  return p.image();
}

// Any theme other than riverbed or underground gets grass; the castle palette and the flowers are
// used only for "castle".
VDdsImage groundPicture(const std::string& theme) {
  Picture p(256, 256);
  if (theme == "riverbed") {
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 8, 4, 51);
      // The ripple period of 16 rows divides 256, so the ripples tile, and the noise offset bends
      // them.
      const float ripple = 0.5f + 0.5f * std::sin((static_cast<float>(y) + 12.0f * n) * 6.2831853f / 16.0f);
      Rgb c = mix(hex(0xb89a6c), hex(0xd9c294), n * 0.8f + ripple * 0.2f);
      if (rand01(x, y, 52) > 0.992f)
        c = mix(c, hex(0x7d6a55), 0.8f); // pebbles
      return c;
    });
  } else if (theme == "underground") {
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 6, 5, 61);
      const float crack = std::fabs(fbm(x, y, 256, 256, 4, 3, 62) - 0.5f);
      Rgb c = mix(hex(0x1e1b1d), hex(0x48403d), n);
      c = c * (0.55f + 0.45f * smooth(crack * 12.0f));
      if (rand01(x, y, 63) > 0.996f)
        c = hex(0x52c8c0); // glowing specks
      return c;
    });
  } else {
    // Grass: lush in the castle lands, plainer on the test grounds.
    const bool castle = theme == "castle";
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 8, 4, castle ? 71u : 81u);
      const float blades = rand01(x, y, 72);
      Rgb c = mix(castle ? hex(0x2f5a22) : hex(0x3d6b2c), castle ? hex(0x5f8f36) : hex(0x6c9a42), n);
      c = c * (0.85f + 0.3f * blades);
      // Sampling at half resolution makes each flower a 2 x 2 block.
      if (castle && rand01(x / 2, y / 2, 73) > 0.995f)
        c = rand01(x / 2, y / 2, 74) > 0.5f ? hex(0xe8d84a) : hex(0xd8e0f0); // flowers
      return c;
    });
  }
  return p.image();
}

VDdsImage wallPicture(const std::string& theme) {
  Picture p(256, 256);
  if (theme == "riverbed") {
    // Layered sandstone.
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 8, 4, 91);
      // Sine layers every 32 rows, eight to a picture, warped by the noise.
      const float layer = std::sin((static_cast<float>(y) + 20.0f * n) * 6.2831853f / 32.0f);
      Rgb c = mix(hex(0x9c5f34), hex(0xd49a5c), 0.5f + 0.35f * layer + 0.3f * (n - 0.5f));
      return c * (0.85f + 0.3f * fbm(x, y, 256, 256, 32, 2, 92));
    });
  } else if (theme == "castle") {
    p.fill([&](int x, int y) {
      const Stone s = stones(x, y, 64, 32, true, 2.5f, 101);
      const float n = fbm(x, y, 256, 256, 32, 3, 102);
      Rgb stone = mix(hex(0x6f6c66), hex(0xa19d94), s.tint) * (0.8f + 0.4f * n);
      return mix(hex(0x3f3b36), stone, s.inside);
    });
  } else if (theme == "underground") {
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 6, 5, 111);
      // vein is the distance of a coarse noise from its middle; the colour shows only where that
      // distance is under 1/30, which gives thin lines.
      const float vein = std::fabs(fbm(x, y, 256, 256, 3, 3, 112) - 0.5f);
      Rgb c = mix(hex(0x17161a), hex(0x3b3740), n);
      return mix(c, hex(0x7a3fd0), (1.0f - smooth(vein * 30.0f)) * 0.8f);
    });
  } else {
    // Concrete barriers with panel joints and a painted stripe.
    p.fill([&](int x, int y) {
      const float n = fbm(x, y, 256, 256, 32, 3, 121);
      Rgb c = mix(hex(0x8f8f8a), hex(0xbdbdb6), n);
      // Panel joints are 3 px wide every 128 px, and the painted stripe fills rows 201..231 in 32
      // px blocks of alternating colour.
      if (x % 128 < 3)
        c = c * 0.6f;
      const bool red = (x / 32) % 2 == 0;
      if (y > 200 && y < 232)
        c = red ? hex(0xc0392b) : hex(0xeeeeee);
      return c;
    });
  }
  return p.image();
}

// Green-blue water with soft ripples and glints.
VDdsImage waterPicture() {
  Picture p(256, 256);
  p.fill([&](int x, int y) {
    const float n = fbm(x, y, 256, 256, 8, 4, 91);
    // The ripples run diagonally along x + y with a 32 px period, which divides 256, so they tile.
    const float ripple = 0.5f + 0.5f * std::sin((static_cast<float>(x + y) + 20.0f * n) * 6.2831853f / 32.0f);
    Rgb c = mix(hex(0x1f5f78), hex(0x3f8fa0), n * 0.7f + ripple * 0.3f);
    if (ripple > 0.97f && n > 0.55f)
      c = mix(c, hex(0xd8f0f0), 0.6f); // glints
    return c;
  });
  return p.image();
}

// Frozen ground: pale blue ice with frosty patches and dark cracks.
VDdsImage icePicture() {
  Picture p(256, 256);
  p.fill([&](int x, int y) {
    const float n = fbm(x, y, 256, 256, 6, 4, 57);
    const float frost = fbm(x, y, 256, 256, 16, 3, 58);
    Rgb c = mix(hex(0x9cc8e0), hex(0xe4f2fa), smooth((n - 0.35f) * 2.5f));
    c = mix(c, hex(0xf6fbff), smooth((frost - 0.6f) * 6.0f) * 0.7f);
    // Cracks: thin lines where a coarse noise crosses its middle.
    const float crack = std::abs(fbm(x, y, 256, 256, 4, 3, 59) - 0.5f);
    // Crack strength falls linearly from full at the noise's middle to none at 0.012 away, e.g. a
    // distance of 0.006 gives half.
    if (crack < 0.012f)
      c = mix(c, hex(0x5a86a0), 1.0f - crack / 0.012f);
    return c;
  });
  return p.image();
}

// Mud: dark brown sludge with wet, glinting puddles and ruts.
VDdsImage mudPicture() {
  Picture p(256, 256);
  p.fill([&](int x, int y) {
    const float n = fbm(x, y, 256, 256, 8, 4, 71);
    const float puddle = fbm(x, y, 256, 256, 4, 3, 72);
    Rgb c = mix(hex(0x3a2a1a), hex(0x6a4f33), n);
    // Puddles start to darken where the coarse noise passes 0.55 and reach full strength from
    // 0.675; glints need both a high puddle value and a high base noise.
    c = mix(c, hex(0x2a2018), smooth((puddle - 0.55f) * 8.0f) * 0.8f);
    if (puddle > 0.62f && n > 0.6f)
      c = mix(c, hex(0x9a8a70), 0.5f); // wet glints
    // Two ruts along the road.
    const float u = static_cast<float>(x) / 256.0f;
    c = c * (1.0f - 0.25f * (band(u, 0.2f, 0.3f, 0.05f) + band(u, 0.7f, 0.8f, 0.05f)));
    return c;
  });
  return p.image();
}

// A conveyor belt: dark rubber slats with yellow arrows pointing to +v
// (towards the top of the picture's rows read bottom up).
VDdsImage conveyorPicture() {
  Picture p(256, 256);
  p.fill([&](int x, int y) {
    const float u = static_cast<float>(x) / 256.0f;
    // Row 0 therefore has v = 1, so the slats and the chevron are measured in the mesh's v.
    const float v = 1.0f - static_cast<float>(y) / 256.0f; // OBJ's v runs up the picture
    const float n = fbm(x, y, 256, 256, 16, 2, 83);
    Rgb c = mix(hex(0x26282a), hex(0x3a3c3e), n);
    // Slats across the belt, eight to a picture.
    const float slat = std::fmod(v * 8.0f, 1.0f);
    if (slat < 0.08f)
      c = c * 0.55f;
    // An arrow (a chevron) in the middle of the picture's height.
    const float dv = v - 0.5f, du = std::abs(u - 0.5f);
    // Pixels with dv + du between 0 and 0.12 form a V whose apex lies on the centre column at the
    // highest v, e.g. at u 0.5 it spans v 0.5..0.62 and at du 0.2 it spans v 0.3..0.42, so it
    // points to +v.
    const float chevron = dv + du; // constant along a chevron's arms
    if (du < 0.3f && chevron > 0.0f && chevron < 0.12f)
      c = mix(c, hex(0xe8b820), 0.9f);
    // Worn metal edges.
    if (u < 0.03f || u > 0.97f)
      c = mix(c, hex(0x8a8c90), 0.8f);
    return c;
  });
  return p.image();
}

bool writeImage(const std::string& dataDir, const std::string& name, const VDdsImage& image,
                std::string& error) {
  // An error from making the folder is ignored; a failure shows up in the stream state after the
  // write instead, which also covers a file that could not be opened.
  const std::filesystem::path path = std::filesystem::path(dataDir) / name;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::vector<std::uint8_t> bytes = image.encode();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}
} // namespace

namespace TrackTextures {
std::string roadName(const std::string& surface) {
  // All names sit in one fixed folder below the meshes, with the key appended as given.
  return "meshes/tracks/textures/road_" + surface + ".dds";
}
std::string groundName(const std::string& theme) {
  return "meshes/tracks/textures/ground_" + theme + ".dds";
}
std::string wallName(const std::string& theme) {
  return "meshes/tracks/textures/wall_" + theme + ".dds";
}

std::string waterName() {
  return "meshes/tracks/textures/water.dds";
}

std::string zoneName(const std::string& kind) {
  return "meshes/tracks/textures/zone_" + kind + ".dds";
}

const std::vector<std::string>& drawnZoneKinds() {
  // Static, so each call returns the same list object; writeAll and allNames both iterate it.
  static const std::vector<std::string> kinds = {"ice", "mud", "conveyor"};
  return kinds;
}

std::string defaultSurface(const std::string& theme) {
  // Any other theme, including an empty one, gives asphalt here and flat ground below.
  if (theme == "riverbed")
    return "dirt";
  if (theme == "castle")
    return "cobble";
  if (theme == "underground")
    return "metal";
  return "asphalt";
}

std::string defaultGround(const std::string& theme) {
  if (theme == "riverbed")
    return "canyon";
  if (theme == "castle")
    return "hills";
  if (theme == "underground")
    return "cave";
  return "flat";
}

VDdsImage road(const std::string& surface) {
  // Any surface not listed, including an empty one, draws asphalt.
  if (surface == "dirt")
    return roadDirt();
  if (surface == "cobble")
    return roadCobble();
  if (surface == "metal")
    return roadMetal();
  return roadAsphalt();
}
VDdsImage ground(const std::string& theme) {
  return groundPicture(theme);
}
VDdsImage wall(const std::string& theme) {
  return wallPicture(theme);
}
VDdsImage water() {
  return waterPicture();
}
VDdsImage zone(const std::string& kind) {
  // Any kind other than ice or mud, not only "conveyor", draws the conveyor.
  if (kind == "ice")
    return icePicture();
  if (kind == "mud")
    return mudPicture();
  return conveyorPicture();
}

std::vector<std::string> allNames() {
  // Lists the same set of files that writeAll writes, though here the water comes before the zones
  // and there it comes last.
  std::vector<std::string> names;
  for (const std::string& s : trackSurfaces())
    names.push_back(roadName(s));
  for (const std::string& t : trackThemes()) {
    names.push_back(groundName(t));
    names.push_back(wallName(t));
  }
  names.push_back(waterName());
  for (const std::string& k : drawnZoneKinds())
    names.push_back(zoneName(k));
  return names;
}

bool writeAll(const std::string& dataDir, std::string& error) {
  // Stops at the first failed write and leaves the files already written in place; the error names
  // the path that failed.
  for (const std::string& s : trackSurfaces())
    if (!writeImage(dataDir, roadName(s), road(s), error))
      return false;
  for (const std::string& t : trackThemes()) {
    if (!writeImage(dataDir, groundName(t), ground(t), error) ||
        !writeImage(dataDir, wallName(t), wall(t), error))
      return false;
  }
  for (const std::string& k : drawnZoneKinds())
    if (!writeImage(dataDir, zoneName(k), zone(k), error))
      return false;
  return writeImage(dataDir, waterName(), water(), error);
}
} // namespace TrackTextures
