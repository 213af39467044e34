/*
 * Draws the world map's pictures procedurally: six background panels that together form one
 * 6144-pixel-wide landscape, the level window, a screen vignette and nine small icons. The
 * landscape colour at each map point comes from layered value noise (hash, noise, fractal) over
 * three act palettes, blended at the act borders, crossed by a river, then shaded. paint evaluates
 * a colour function once per pixel, while the icons use GuiCanvas::fill with its shape helpers.
 * drawWorldMapTextures writes the pictures in order and stops at the first failed write.
 */
#include "WorldMapArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "GuiCanvas.h"

namespace {
using C = GuiColor;
using G = GuiCanvas;

// Smooth value noise in 0..1 over a lattice of `cell` pixels.
float hash(int x, int y, int seed) {
  // Unsigned multiplication wraps, so any lattice coordinate, negative ones included, hashes to a
  // fixed value.
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps 16 bits and scales them to 0..1.
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float noise(float x, float y, float cell, int seed) {
  const float fx = x / cell, fy = y / cell;
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const float tx = fx - float(ix), ty = fy - float(iy);
  // Smoothstep weights (3t² - 2t³) remove the creases at lattice lines. For example, with cell 160
  // and x = 240, fx is 1.5 and tx = sx = 0.5.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
              d = hash(ix + 1, iy + 1, seed);
  // Bilinear blend of the four corner values: across x on both rows, then down y.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fractal(float x, float y, int seed) {
  // Three octaves with weights summing to 1, so the result stays in 0..1.
  return 0.5f * noise(x, y, 160, seed) + 0.3f * noise(x, y, 48, seed + 1) + 0.2f * noise(x, y, 12, seed + 2);
}

// The landscape at map coordinates (x 0..6144, y 0..720): the riverbed's
// sand and reeds, the castle's green hills and the underground's caves, a
// river winding through, and darker borders between the acts.
C landscape(float x, float y) {
  // Each act is 2048 pixels wide. Any x from 4096 on uses the cave palette.
  const float act = x / 2048.0f; // 0..3
  const C riverbed[2] = {C::hex(0xC9A66BFF), C::hex(0x7A9A4AFF)};
  const C castle[2] = {C::hex(0x5E8C4AFF), C::hex(0x8A8F86FF)};
  const C cave[2] = {C::hex(0x3A2C4AFF), C::hex(0x6B4E7AFF)};
  const C* ground = act < 1 ? riverbed : (act < 2 ? castle : cave);
  const float n = fractal(x, y, 7);
  C c = ground[0].lerp(ground[1], n);
  // Blend the acts into each other over 160 pixels.
  for (float border : {2048.0f, 4096.0f}) {
    const float d = std::fabs(x - border);
    if (d < 160.0f) {
      // The palette from the other side of the border. At x 2048 the weight is 0.5 on both sides,
      // so the two sides meet without a seam, and it falls to 0 at 160 pixels away. At 80 pixels,
      // for example, it is 0.25.
      const C* other = x < border ? (border < 3000 ? castle : cave) : (border < 3000 ? riverbed : castle);
      c = c.lerp(other[0].lerp(other[1], n), 0.5f * (1.0f - d / 160.0f));
    }
  }
  // The river (lava in the underground).
  const float riverY = 600.0f + 50.0f * std::sin(x / 310.0f) + 25.0f * std::sin(x / 97.0f);
  const float dist = std::fabs(y - riverY);
  // The river's centre line wanders between y 525 and 675. Within 16 pixels of it the colour is
  // pure water; over the outer 6 pixels it fades, so dist 19 gives a 0.5 blend.
  if (dist < 22.0f) {
    const C water = act < 2 ? C::hex(0x3E7FB8FF) : C::hex(0xE0602AFF);
    c = c.lerp(water, std::min(1.0f, (22.0f - dist) / 6.0f));
  }
  // Relief shading and a few trails of darker dots.
  const float shade = 0.85f + 0.3f * noise(x + 11, y - 7, 40, 3);
  // The shade factor lies in 0.85..1.15 and scales the colour channels. Alpha is set back to 1.
  c = {c.r * shade, c.g * shade, c.b * shade, 1.0f};
  // Fine noise above 0.93 marks sparse spots, which are pulled a quarter of the way toward black.
  if (noise(x, y, 6, 9) > 0.93f)
    c = c.lerp(C::hex(0x00000000), 0.25f);
  return c;
}

// Paints every pixel from a function (no supersampling: fast for the big ones).
void paint(G& g, const std::function<C(float, float)>& f) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = f(float(x) + 0.5f, float(y) + 0.5f);
}

// A round badge with a rim.
void badge(G& g, C face, C rim, float r) {
  // The badge is centred in the canvas. Its shadow disc sits 2 pixels lower.
  const float c = float(g.width) / 2;
  g.fill(G::circle(c, c + 2, r), C::hex(0x00000080));
  g.fill(G::circle(c, c, r), rim);
  // The face is 4 pixels smaller than the rim and shades from a lighter top to the plain face
  // colour.
  g.fill(G::circle(c, c, r - 4), G::vertical(c - r, c + r, face.lerp(C::hex(0xFFFFFFFF), 0.35f), face));
}

void levelIcon(G& g) {
  badge(g, C::hex(0x2E86C1FF), C::hex(0xF4F1DEFF), 22);
  g.fill(G::polygon({{26, 22}, {42, 32}, {26, 42}}), C::hex(0xFFFFFFFF)); // a play mark
}

void bossIcon(G& g) {
  badge(g, C::hex(0xB03A2EFF), C::hex(0xF9E79FFF), 26);
  // Horns and eyes.
  g.fill(G::polygon({{16, 22}, {22, 10}, {26, 24}}), C::hex(0xF9E79FFF));
  g.fill(G::polygon({{48, 22}, {42, 10}, {38, 24}}), C::hex(0xF9E79FFF));
  g.fill(G::circle(25, 32, 5), C::hex(0x1B1B1BFF));
  g.fill(G::circle(39, 32, 5), C::hex(0x1B1B1BFF));
  g.fill(G::roundRect(24, 42, 40, 46, 2), C::hex(0x1B1B1BFF));
}

void selectedRing(G& g, C glow) {
  const float c = float(g.width) / 2;
  // On the 96-pixel canvas c is 48, so the glow ring spans radii 38 to 45, with a fainter band
  // from 45 to 47.
  g.fill(G::ring(c, c, c - 10, c - 3), glow);
  g.fill(G::ring(c, c, c - 3, c - 1), glow.withAlpha(0.4f));
}

void lock(G& g) {
  // The shackle: a ring whose lower half the body below covers.
  g.fill(G::ring(32, 26, 9, 14), C::hex(0xC0C0C8FF));
  g.fill(G::roundRect(17, 28, 47, 54, 5), C::hex(0x505a68FF));
  g.fill(G::roundRect(19, 30, 45, 52, 4), G::vertical(30, 52, C::hex(0xE8C547FF), C::hex(0xA67C1BFF)));
  g.fill(G::circle(32, 38, 4), C::hex(0x2B2B2BFF));
  g.fill(G::roundRect(30.5f, 38, 33.5f, 47, 1), C::hex(0x2B2B2BFF));
}

void trophy(G& g, C metal) {
  const C light = metal.lerp(C::hex(0xFFFFFFFF), 0.5f), dark = metal.lerp(C::hex(0x000000FF), 0.35f);
  // Two handle rings on either side of the cup.
  g.fill(G::ring(17, 24, 5, 9), dark);
  g.fill(G::ring(47, 24, 5, 9), dark);
  g.fill(G::polygon({{16, 12}, {48, 12}, {44, 32}, {36, 38}, {28, 38}, {20, 32}}),
         G::horizontal(16, 48, light, metal));
  g.fill(G::roundRect(29, 37, 35, 46, 1), dark);
  g.fill(G::roundRect(21, 46, 43, 53, 2), metal);
}

void arrow(G& g) {
  g.fill(G::polygon({{12, 8}, {52, 8}, {32, 40}}), C::hex(0x00000070));
  g.fill(G::polygon({{12, 4}, {52, 4}, {32, 36}}),
         G::vertical(4, 36, C::hex(0xFFE066FF), C::hex(0xF08C00FF)));
}
} // namespace

int drawWorldMapTextures(const std::string& folder) {
  int count = 0;
  const std::string dir = "textures/gui/worldmap/";
  // Panel n shows map x from n * 1024; the files are numbered 1 to 6.
  for (int n = 0; n < 6; ++n) {
    G panel(1024, 720);
    const float x0 = float(n * 1024);
    paint(panel, [x0](float x, float y) { return landscape(x0 + x, y); });
    char name[64];
    std::snprintf(name, sizeof(name), "worldmap_bg%i.dds", n + 1);
    if (!panel.write(folder, dir + name))
      return -1;
    ++count;
  }
  G window(540, 440);
  // Clears the whole canvas to transparent, so the corners outside the rounded window stay clear.
  paint(window, [](float, float) { return C::hex(0x00000000); });
  window.fill(G::roundRect(2, 2, 538, 438, 22), C::hex(0x0E1420FF));
  window.fill(G::without(G::roundRect(2, 2, 538, 438, 22), G::roundRect(7, 7, 533, 433, 18)),
              C::hex(0xC9A66BFF));
  window.fill(G::roundRect(40, 170, 500, 172, 1), C::hex(0xC9A66B80));
  G vignette(1280, 720);
  paint(vignette, [](float x, float y) {
    const float dx = (x - 640.0f) / 640.0f, dy = (y - 360.0f) / 360.0f;
    // Zero out to 0.75 of the normalised ellipse, then rising. At a corner, distance 1.414 gives d
    // ≈ 0.95 and alpha ≈ 0.77.
    const float d = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.75f) / 0.7f, 0.0f, 1.0f);
    return C{0, 0, 0, d * d * 0.85f};
  });
  struct Small {
    std::string name;
    int size;
    std::function<void(G&)> draw;
  };
  // Each entry gives the file name, the square canvas size and the function that draws the icon.
  const Small smalls[] = {
      {"worldmap_icon_level.dds", 64, levelIcon},
      {"worldmap_icon_boss.dds", 64, bossIcon},
      {"worldmap_icon_level_selected.dds", 96, [](G& g) { selectedRing(g, C::hex(0xFFE066FF)); }},
      {"worldmap_icon_boss_selected.dds", 96, [](G& g) { selectedRing(g, C::hex(0xFF6B4AFF)); }},
      {"worldmap_icon_lock.dds", 64, lock},
      {"worldmap_icon_trophy_bronze.dds", 64, [](G& g) { trophy(g, C::hex(0xB8733AFF)); }},
      {"worldmap_icon_trophy_silver.dds", 64, [](G& g) { trophy(g, C::hex(0xB9C3CCFF)); }},
      {"worldmap_icon_trophy_gold.dds", 64, [](G& g) { trophy(g, C::hex(0xF2C12EFF)); }},
      {"worldmap_icon_arrow.dds", 64, arrow},
  };
  // The vignette is written to the shared textures/gui folder, not to the world map folder.
  if (!window.write(folder, dir + "worldmap_window.dds") ||
      !vignette.write(folder, "textures/gui/vignette.dds"))
    return -1;
  count += 2;
  for (const Small& s : smalls) {
    G g(s.size, s.size);
    s.draw(g);
    if (!g.write(folder, dir + s.name))
      return -1;
    ++count;
  }
  // The six panels, the window and vignette, and the nine small icons: 17 files when every write
  // succeeds.
  return count;
}
