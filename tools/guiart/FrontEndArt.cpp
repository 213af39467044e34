#include "FrontEndArt.h"

#include <algorithm>
#include <cmath>

#include "GuiText.h"

namespace {
using C = GuiColor;
using G = GuiCanvas;

const C kPanel = C::hex(0x141B26F0);
const C kPanelLight = C::hex(0x2A3850F4);
const C kEdge = C::hex(0x8FA3BFFF);
const C kAccent = C::hex(0x2EC4E6FF);
const C kWarm = C::hex(0xFF9F1CFF);

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

void setPixel(G& g, int x, int y, C c) {
  g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = c;
}

// A dusk over a desert road: sky from deep blue to a warm horizon, dark
// ground with the road running to the vanishing point, faint stars. Painted
// per pixel (the canvas is stretched over the screen). `dim` darkens it for
// the screens over the title screen.
void titleBackground(G& g, float dim) {
  const float w = float(g.width), h = float(g.height);
  const float horizon = h * 0.74f;
  const float vx = w * 0.5f;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      C c;
      if (fy < horizon) {
        const float t = fy / horizon;
        c = C::hex(0x070B1CFF).lerp(C::hex(0x1B2F55FF), t);
        c = c.lerp(C::hex(0x7A3B4AFF), clamp01((t - 0.72f) / 0.28f) * 0.8f);
        // Glow of the set sun behind the road's end.
        const float dx = (fx - vx) / w, dy = (fy - horizon) / h;
        const float glow = std::exp(-(dx * dx * 18.0f + dy * dy * 60.0f));
        c = c.lerp(kWarm, glow * 0.55f);
        // A few stars high up.
        const unsigned hash = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
        if (t < 0.55f && hash % 997 == 0)
          c = c.lerp(C::hex(0xFFFFFFFF), 0.7f * (1.0f - t));
      } else {
        const float t = (fy - horizon) / (h - horizon);
        c = C::hex(0x1A1320FF).lerp(C::hex(0x07080CFF), t);
        // The road: a wedge from the vanishing point, with edge lines and
        // dashes in the middle.
        const float half = (fy - horizon) / (h - horizon) * w * 0.42f + 1.0f;
        const float off = std::fabs(fx - vx);
        if (off < half) {
          c = C::hex(0x2A2733FF).lerp(C::hex(0x121117FF), t * 0.6f);
          const float edge = std::fabs(off - half * 0.94f);
          if (edge < 0.012f * half + 0.4f)
            c = c.lerp(C::hex(0xE8E2D0FF), 0.55f);
          const float depth = 1.0f / (t + 0.04f);
          if (off < 0.018f * half + 0.3f && std::fmod(depth, 2.2f) < 1.1f)
            c = c.lerp(kWarm, 0.75f);
        }
        // The horizon's glow on the ground.
        c = c.lerp(kWarm, std::exp(-t * 9.0f) * 0.25f);
      }
      // Vignette.
      const float vxn = fx / w - 0.5f, vyn = fy / h - 0.5f;
      const float vignette = clamp01(1.0f - (vxn * vxn + vyn * vyn) * 1.1f);
      const float k = (0.55f + 0.45f * vignette) * (1.0f - dim);
      c.r *= k;
      c.g *= k;
      c.b *= k;
      c.a = 1.0f;
      setPixel(g, x, y, c);
    }
  }
}

// A plate: a rounded bar with a light top, a thin rim and a dark socket for
// the input icon at `iconX` (the icon cell is 64 pixels wide).
void plate(G& g, float iconX, bool iconLeft) {
  const float w = float(g.width), h = float(g.height);
  g.fill(G::roundRect(1, 4, w - 1, h - 4, 14), G::vertical(4, h - 4, C::hex(0x3A4B6AF6), C::hex(0x151C2AF6)));
  g.fill(G::without(G::roundRect(1, 4, w - 1, h - 4, 14), G::roundRect(3, 6, w - 3, h - 6, 12)),
         kEdge.withAlpha(0.85f));
  g.fill(G::roundRect(16, 8, w - 16, 11, 1.5f), C::hex(0xFFFFFF40));
  // The accent stripe on the side away from the icon.
  const float sx = iconLeft ? w - 12 : 6;
  g.fill(G::roundRect(sx, 14, sx + 6, h - 14, 3), kAccent);
  const float cx = iconX + 32.0f;
  if (cx > 0 && cx < w)
    g.fill(G::circle(cx, 37.0f, 22), C::hex(0x0A0E16C0)); // under the icon cell at y 5
}

// A five-pointed star filling the canvas, gold with a lighter centre.
void star(G& g) {
  const float c = float(g.width) * 0.5f, r0 = c * 0.92f, r1 = c * 0.4f;
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707964f + float(i) * 0.62831855f;
    const float r = i % 2 == 0 ? r0 : r1;
    points.push_back({c + r * std::cos(a), c + 0.06f * c + r * std::sin(a)});
  }
  g.fill(G::polygon(points), G::vertical(0, float(g.height), C::hex(0xFFE08AFF), C::hex(0xE09A1CFF)));
}

// The game's title for the start screen: big letters with a dark rim and a
// shadow, warm at the top and orange below, over an accent line.
void titleLogo(G& g) {
  const float w = float(g.width), h = float(g.height);
  const float cx = w * 0.5f, cy = h * 0.44f, size = h * 0.62f, maxWidth = w * 0.92f;
  g.fill(GuiText::label("TORVALEN", cx + 8.0f, cy + 10.0f, size, maxWidth), C::hex(0x00000080));
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * 0.39269908f;
    g.fill(GuiText::label("TORVALEN", cx + 5.0f * std::cos(a), cy + 5.0f * std::sin(a), size, maxWidth),
           C::hex(0x0A0E16FF));
  }
  g.fill(GuiText::label("TORVALEN", cx, cy, size, maxWidth),
         G::vertical(cy - size * 0.5f, cy + size * 0.5f, C::hex(0xFFE8B0FF), kWarm));
  g.fill(G::roundRect(w * 0.18f, h * 0.84f, w * 0.82f, h * 0.84f + 6.0f, 3.0f), kAccent);
}

// A driver's badge: a round plate in the player's colour with a helmet and
// the player's number on it.
void portrait(G& g, C accent, const char* number) {
  const float w = float(g.width), c = w * 0.5f;
  g.fill(G::circle(c, c, c - 2.0f), kEdge.withAlpha(0.9f));
  g.fill(G::circle(c, c, c - 8.0f), G::vertical(8, w - 8, kPanelLight, kPanel));
  g.fill(G::ring(c, c, c - 22.0f, c - 14.0f), accent);
  // The helmet: a dome with a visor.
  g.fill(G::both(G::circle(c, c + 6.0f, w * 0.28f), [c, w](float, float y) { return y < c + w * 0.16f; }),
         G::vertical(c - w * 0.24f, c + w * 0.16f, accent.lerp(C::hex(0xFFFFFFFF), 0.35f), accent));
  g.fill(G::roundRect(c - w * 0.2f, c - w * 0.02f, c + w * 0.22f, c + w * 0.1f, w * 0.05f),
         C::hex(0x101722FF));
  g.fill(G::roundRect(c - w * 0.14f, c + w * 0.005f, c + w * 0.02f, c + w * 0.03f, 2.0f), C::hex(0xFFFFFF60));
  g.fill(GuiText::label(number, c, c + w * 0.3f, w * 0.17f, w * 0.3f), C::hex(0xFFFFFFFF));
}

} // namespace

std::vector<FrontEndTexture> frontEndTextures() {
  std::vector<FrontEndTexture> t;
  t.push_back({"textures/gui/menu_main_bg.dds", 480, 270, [](G& g) { titleBackground(g, 0.0f); }});
  t.push_back({"textures/gui/menu_bg_solo.dds", 480, 270, [](G& g) { titleBackground(g, 0.45f); }});
  // The pictures behind the loading screens' tips: the same dusk, darker, so
  // that the tips stand out.
  for (const char* name : {"wax", "characters", "driving", "spa", "suckers", "torvalen", "wellnessdrink"})
    t.push_back({std::string("textures/gui/loadingscreen/loadingscreen_") + name + ".dds", 480, 270,
                 [](G& g) { titleBackground(g, 0.6f); }});
  // Plates: widths from where their label and icon sit.
  struct Plate {
    const char* name;
    int w;
    float iconX;
    bool left;
  };
  const Plate plates[] = {
      {"textures/gui/menu_plate_singlebutton_short.dds", 340, 265, false},
      {"textures/gui/menu_plate_singlebutton_medium.dds", 410, 330, false},
      {"textures/gui/menu_plate_singlebutton_large.dds", 510, 430, false},
      {"textures/gui/menu_plate_singlebutton_short_left.dds", 340, 50, true},
      {"textures/gui/menu_plate_singlebutton_medium_left.dds", 410, 30, true},
      {"textures/gui/menu_plate_singlebutton_large_left.dds", 510, 30, true},
      {"textures/gui/elements/button_single.dds", 500, 20, true},
  };
  for (const Plate& p : plates)
    t.push_back({p.name, p.w, 72, [p](G& g) { plate(g, p.iconX, p.left); }});
  // The box of questions and messages: room for a 610-pixel text with a
  // margin of 66 on each side.
  t.push_back({"textures/gui/shop/shop_textbox.dds", 744, 300, [](G& g) {
                 g.fill(G::roundRect(0, 0, 744, 300, 26), G::vertical(0, 300, kPanelLight, kPanel));
                 g.fill(G::without(G::roundRect(0, 0, 744, 300, 26), G::roundRect(3, 3, 741, 297, 23)),
                        kEdge.withAlpha(0.8f));
                 g.fill(G::roundRect(66, 26, 678, 30, 2), kAccent);
               }});
  // The shop hub's subtitle box: the two navigation icons sit inside its
  // ends (362 pixels left and right of the centre) and the subtitle between
  // them.
  t.push_back({"textures/gui/elements/box_long.dds", 800, 104, [](G& g) {
                 g.fill(G::roundRect(0, 0, 800, 104, 22), G::vertical(0, 104, kPanelLight, kPanel));
                 g.fill(G::without(G::roundRect(0, 0, 800, 104, 22), G::roundRect(3, 3, 797, 101, 19)),
                        kEdge.withAlpha(0.8f));
                 g.fill(G::roundRect(90, 14, 710, 17, 1.5f), kAccent);
               }});
  // The level-complete screen: the plate under the results (rows from 220
  // above the centre to the rating 150 below it) and its stars. The divider
  // runs between the score row (ending 6 above the centre) and the rating's
  // caption (from 9 below it).
  t.push_back({"textures/gui/levelcompletescreen_plate.dds", 900, 620, [](G& g) {
                 g.fill(G::roundRect(0, 0, 900, 620, 30), G::vertical(0, 620, kPanelLight, kPanel));
                 g.fill(G::without(G::roundRect(0, 0, 900, 620, 30), G::roundRect(3, 3, 897, 617, 27)),
                        kEdge.withAlpha(0.8f));
                 g.fill(G::roundRect(60, 311, 840, 314, 1.5f), kAccent.withAlpha(0.7f));
               }});
  // The box of the level-complete title: the title (58 pixels high on a
  // 1920 screen) stands 30 pixels below its top edge.
  t.push_back({"textures/gui/elements/box_flat.dds", 640, 120, [](G& g) {
                 g.fill(G::roundRect(0, 0, 640, 120, 24), G::vertical(0, 120, kPanelLight, kPanel));
                 g.fill(G::without(G::roundRect(0, 0, 640, 120, 24), G::roundRect(3, 3, 637, 117, 21)),
                        kEdge.withAlpha(0.8f));
                 g.fill(G::roundRect(80, 12, 560, 15, 1.5f), kAccent);
               }});
  t.push_back({"textures/gui/levelcompletescreen_portrait_player1.dds", 256, 256,
               [](G& g) { portrait(g, kAccent, "1"); }});
  t.push_back({"textures/gui/levelcompletescreen_portrait_player2.dds", 256, 256,
               [](G& g) { portrait(g, kWarm, "2"); }});
  t.push_back({"textures/gui/title_logo.dds", 1024, 256, [](G& g) { titleLogo(g); }});
  t.push_back({"textures/gui/levelcompletescreen_star_small.dds", 32, 32, [](G& g) { star(g); }});
  t.push_back({"textures/gui/levelcompletescreen_star_large.dds", 64, 64, [](G& g) { star(g); }});
  return t;
}
