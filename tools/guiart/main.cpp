// torvalen-guiart <data folder> [<stamp file>]
// Draws the GUI's textures: the HUD's player panels, bars, warnings and
// secondary-weapon badge, the boss and level-progress bars, the menu
// elements, the scroll bar, the two button-icon sheets and the cursor. Sizes
// fit the layouts the GUI computes (bars of 182 and 177 rows, a 504 x 88
// boss bar, a 500-pixel progress track, a 64 x 520 scroll track).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FrontEndArt.h"
#include "GuiCanvas.h"
#include "GuiText.h"
#include "MenuScreensArt.h"
#include "ShopArt.h"
#include "WorldMapArt.h"

namespace {
using C = GuiColor;
using G = GuiCanvas;

const C kPanel = C::hex(0x141B26E0);
const C kPanelLight = C::hex(0x26334AE8);
const C kEdge = C::hex(0x8FA3BFFF);
const C kWhite = C::hex(0xFFFFFFFF);
const C kShadow = C::hex(0x00000090);
const C kHealthTop = C::hex(0xFF7A7AFF);
const C kHealthBottom = C::hex(0xC81E32FF);
const C kTorvalenTop = C::hex(0x9DFFE0FF);
const C kTorvalenBottom = C::hex(0x1FA67AFF);
const C kGold = C::hex(0xFFD166FF);
const C kPlayer[2] = {C::hex(0x2EC4E6FF), C::hex(0xFF9F1CFF)};

struct Texture {
  std::string name;
  int w, h;
  std::function<void(G&)> draw;
};

// Mirrors a canvas left to right (player 2's panel sits at the right edge).
void mirror(G& g) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width / 2; ++x)
      std::swap(g.pixels[std::size_t(y * g.width + x)], g.pixels[std::size_t(y * g.width + g.width - 1 - x)]);
}

void trough(G& g, float x0, float y0, float x1, float y1) {
  g.fill(G::roundRect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, 6), C::hex(0x05080DF0));
  g.fill(G::roundRect(x0, y0, x1, y1, 5), C::hex(0x1E2838FF));
}

// Player panel: a band at the top for gold and score, a column with the
// combi gauge and the troughs of the health and torvalen bars.
void combiMeter(G& g, int player) {
  const C accent = kPlayer[player];
  g.fill(G::roundRect(2, 2, 398, 64, 14), G::vertical(2, 64, kPanelLight, kPanel));
  g.fill(G::roundRect(2, 2, 104, 312, 18), G::vertical(2, 312, kPanelLight, kPanel));
  // One rim around the band and the column together: no rim line runs
  // through the gauge where they meet.
  auto either = [](G::Inside a, G::Inside b) -> G::Inside {
    return [a, b](float x, float y) { return a(x, y) || b(x, y); };
  };
  const auto outer = either(G::roundRect(2, 2, 398, 64, 14), G::roundRect(2, 2, 104, 312, 18));
  const auto inner = either(G::roundRect(5, 5, 395, 61, 11), G::roundRect(5, 5, 101, 309, 15));
  g.fill(G::without(outer, inner), accent.withAlpha(0.9f));
  // Coin before the gold number: player 1's starts at x 150 (the score
  // follows at 250); player 2's ends 218 pixels in from the right edge (the
  // score 118), so on the mirrored panel its coin stands 320 in.
  const float coinX = player == 0 ? 132.0f : 320.0f;
  g.fill(G::circle(coinX, 33, 12), kGold);
  g.fill(G::ring(coinX, 33, 8, 10), C::hex(0xB8860BFF));
  // Gauge around the needle's pivot (43, 89), from -50 to 140 degrees,
  // inside the column's rim (x 5).
  const float cx = 43, cy = 89;
  g.fill(G::circle(cx, cy, 35), C::hex(0x0B1018F0));
  for (int i = 0; i <= 19; ++i) {
    const float a = (-50.0f + 10.0f * float(i)) * 3.14159265f / 180.0f;
    const float s = std::sin(a), c = -std::cos(a);
    const float r0 = i % 5 == 0 ? 22.0f : 27.0f, r1 = 32.0f;
    const float px = -c * 1.6f, py = s * 1.6f;
    const C tick = i >= 15 ? C::hex(0xFF5A5AFF) : kWhite;
    g.fill(G::polygon({{cx + s * r0 + px, cy + c * r0 + py}, {cx + s * r1 + px, cy + c * r1 + py},
                       {cx + s * r1 - px, cy + c * r1 - py}, {cx + s * r0 - px, cy + c * r0 - py}}),
           tick);
  }
  g.fill(G::ring(cx, cy, 35, 37.5f), accent);
  trough(g, 5, 128, 25, 302);
  trough(g, 28, 133, 48, 298);
  // Small marks for the two bars: a cross and a crystal.
  g.fill(G::roundRect(60, 136, 90, 146, 2), kHealthTop);
  g.fill(G::roundRect(70, 126, 80, 156, 2), kHealthTop);
  g.fill(G::polygon({{75, 240}, {86, 255}, {75, 272}, {64, 255}}), kTorvalenTop);
  if (player == 1)
    mirror(g);
}

void bar(G& g, float top, C a, C b) {
  g.fill(G::roundRect(1, top, float(g.width) - 1, float(g.height), 6), G::vertical(top, float(g.height), a, b));
  g.fill(G::roundRect(4, top + 3, 8, float(g.height) - 3, 2), kWhite.withAlpha(0.35f));
}

void glow(G& g, C c) {
  for (int i = 0; i < 6; ++i) {
    const float inset = float(i) * 1.5f;
    g.fill(G::roundRect(inset, inset, float(g.width) - inset, float(g.height) - inset, 8), c.withAlpha(0.12f));
  }
}

void warningSign(G& g, C fill, bool drop) {
  const float w = float(g.width), h = float(g.height);
  if (drop) {
    g.fill(G::polygon({{w / 2, 2}, {w - 6, h * 0.62f}, {w / 2, h - 2}, {6, h * 0.62f}}), kShadow);
    g.fill(G::polygon({{w / 2, 5}, {w - 9, h * 0.62f}, {w / 2, h - 5}, {9, h * 0.62f}}), fill);
  } else {
    g.fill(G::polygon({{w / 2, 2}, {w - 2, h - 4}, {2, h - 4}}), kShadow);
    g.fill(G::polygon({{w / 2, 8}, {w - 9, h - 8}, {9, h - 8}}), fill);
  }
  g.fill(G::roundRect(w / 2 - 4, h * 0.32f, w / 2 + 4, h * 0.64f, 3), C::hex(0x1A1A1AFF));
  g.fill(G::circle(w / 2, h * 0.76f, 4.5f), C::hex(0x1A1A1AFF));
}

void secondaryIcon(G& g, int player) {
  g.fill(G::circle(64, 64, 60), kPanel);
  g.fill(G::ring(64, 64, 56, 61), kPlayer[player]);
  // A missile.
  g.fill(G::polygon({{40, 88}, {78, 50}, {90, 46}, {86, 58}, {48, 96}}), kWhite);
  g.fill(G::polygon({{40, 88}, {32, 84}, {44, 76}}), kPlayer[player]);
  g.fill(G::polygon({{48, 96}, {52, 104}, {56, 92}}), kPlayer[player]);
}

void boxButton(G& g, float x, float y, float w, float h, bool round) {
  if (round) {
    g.fill(G::circle(x + w / 2, y + h / 2, w / 2 - 4), kShadow);
    g.fill(G::circle(x + w / 2, y + h / 2 - 1, w / 2 - 6), C::hex(0x3A4A63FF));
    g.fill(G::ring(x + w / 2, y + h / 2 - 1, w / 2 - 8, w / 2 - 6), kEdge);
  } else {
    g.fill(G::roundRect(x + 4, y + 6, x + w - 4, y + h - 2, 9), kShadow);
    g.fill(G::roundRect(x + 5, y + 4, x + w - 5, y + h - 6, 8), G::vertical(y + 4, y + h - 6, C::hex(0x55647CFF),
                                                                            C::hex(0x2C3647FF)));
    g.fill(G::without(G::roundRect(x + 5, y + 4, x + w - 5, y + h - 6, 8),
                      G::roundRect(x + 7, y + 6, x + w - 7, y + h - 8, 6)),
           kEdge);
  }
}

void arrow(G& g, float x, float y, int dir) {
  // 0 left, 1 right, 2 up, 3 down, inside a 64 x 64 cell.
  std::vector<std::pair<float, float>> p = {{-12, 0}, {6, -14}, {6, 14}};
  for (auto& [px, py] : p) {
    float rx = px, ry = py;
    if (dir == 1)
      rx = -px;
    if (dir == 2) {
      rx = py;
      ry = px;
    }
    if (dir == 3) {
      rx = py;
      ry = -px;
    }
    px = x + 32 + rx;
    py = y + 30 + ry;
  }
  g.fill(G::polygon(p), kWhite);
}

// The key names on the button sheets, centred at (cx, cy): every cell that
// names a key uses this size, so that the same key reads the same on every
// cell that shows it.
GuiCanvas::Inside keyName(const char* key, float cx, float cy) {
  return GuiText::label(key, cx, cy, 22, 46);
}

// A garage category arrow in a 64 x 64 cell of a button sheet, on a clear
// cell: the key (or pad button) `key` that steps the category that way on
// the sheet's device, named on its cap in the upper half, and a bold gold
// arrow with a dark rim (pointing right, or left) in the lower half.
void categoryArrow(G& g, float x, float y, bool right, bool pad, const char* key) {
  for (int py = int(y); py < int(y) + 64; ++py)
    for (int px = int(x); px < int(x) + 64; ++px)
      g.pixels[std::size_t(py) * std::size_t(g.width) + std::size_t(px)] = C{0, 0, 0, 0};
  // A pad's shoulder button is a pill, a key a rounded square cap.
  const float radius = pad ? 16.0f : 7.0f;
  g.fill(G::roundRect(x + 3, y + 3, x + 61, y + 36, radius + 1), kShadow);
  g.fill(G::roundRect(x + 4, y + 1, x + 60, y + 33, radius),
         G::vertical(y + 1, y + 33, C::hex(0x55647CFF), C::hex(0x2C3647FF)));
  g.fill(G::without(G::roundRect(x + 4, y + 1, x + 60, y + 33, radius),
                    G::roundRect(x + 6, y + 3, x + 58, y + 31, radius - 2)),
         kEdge);
  g.fill(keyName(key, x + 32, y + 17), kWhite);
  auto shape = [&](float grow) {
    // Head from 36 to 58, shaft from 8 to 36 (pointing right).
    std::vector<std::pair<float, float>> p = {
        {8 - grow, 45 - grow},  {36, 45 - grow}, {36, 38 - grow * 1.6f}, {58 + grow * 1.6f, 50},
        {36, 62 + grow * 1.6f}, {36, 55 + grow}, {8 - grow, 55 + grow}};
    for (auto& [px, py] : p) {
      px = x + (right ? px : 64 - px);
      py = y + py;
    }
    return G::polygon(p);
  };
  g.fill(shape(1.2f), C::hex(0x1A1206FF));
  g.fill(shape(0.0f), G::vertical(y + 38, y + 62, C::hex(0xFFE08AFF), C::hex(0xE09A1CFF)));
}

void iconSheet(G& g, bool pad) {
  static const C buttons[4] = {C::hex(0x3DDC84FF), C::hex(0xFF5252FF), C::hex(0x448AFFFF), C::hex(0xFFD740FF)};
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const float x = float(col) * 64, y = float(row) * 64;
      boxButton(g, x, y, 64, 64, pad);
      if (pad && row < 2 && col < 4)
        g.fill(G::circle(x + 32, y + 31, 14), buttons[(row * 4 + col) % 4]);
    }
  }
  // The keys (pad buttons) of the previous and the next page. The keyboard
  // sheet names the key of each cell the buttons show; the pad sheet's
  // coloured buttons need no names, its shoulder button of the next page
  // (cell (1, 3)) does.
  const char* const pages[2] = {pad ? "LB" : "PgUp", pad ? "RB" : "PgDn"};
  struct KeyLabel {
    int column, row;
    const char* text;
  };
  std::vector<KeyLabel> names = {{1, 3, pages[1]}};
  if (!pad)
    names.insert(names.end(),
                 {{0, 0, "Enter"}, {1, 0, "Esc"}, {2, 0, "Shift"}, {3, 0, "F"}, {0, 1, "F1"}, {1, 1, "F12"}});
  for (const KeyLabel& k : names)
    g.fill(keyName(k.text, float(k.column) * 64 + 32, float(k.row) * 64 + 29), kWhite);
  for (int d = 0; d < 4; ++d)
    arrow(g, float(d) * 64, 320, d);
  // The garage's category arrows, which stand in the 3D scene beside the
  // shelf: cells (2, 3) left and (3, 3) right, each with the key of the
  // previous or the next page, which steps the category that way.
  for (int d = 0; d < 2; ++d)
    categoryArrow(g, float(2 + d) * 64, 192, d == 1, pad, pages[d]);
  // The tick of the tick boxes.
  g.fill(G::polygon({{142, 290}, {150, 282}, {158, 292}, {176, 270}, {184, 278}, {158, 304}}), kGold);
}

std::vector<Texture> textures() {
  std::vector<Texture> t;
  const char* suffix[2] = {"", "_player2"};
  for (int p = 0; p < 2; ++p) {
    const std::string s = suffix[p];
    t.push_back({"textures/gui/hud_combimeter" + s + ".dds", 400, 316, [p](G& g) { combiMeter(g, p); }});
    t.push_back({"textures/gui/hud_healthbar" + s + ".dds", 20, 182,
                 [](G& g) { bar(g, 8, kHealthTop, kHealthBottom); }});
    t.push_back({"textures/gui/hud_torvalenbar" + s + ".dds", 20, 177,
                 [](G& g) { bar(g, 12, kTorvalenTop, kTorvalenBottom); }});
    t.push_back({"textures/gui/hud_healthbar_glow" + s + ".dds", 20, 190, [](G& g) { glow(g, kHealthTop); }});
    t.push_back({"textures/gui/hud_torvalenbar_glow" + s + ".dds", 20, 189,
                 [](G& g) { glow(g, kTorvalenTop); }});
    t.push_back({"textures/gui/hud_warning_health" + s + ".dds", 80, 74,
                 [](G& g) { warningSign(g, C::hex(0xFF4D4DFF), false); }});
    t.push_back({"textures/gui/hud_warning_torvalen" + s + ".dds", 56, 64,
                 [](G& g) { warningSign(g, kTorvalenTop, true); }});
    const std::string n = p == 0 ? "_player1" : "_player2";
    t.push_back({"textures/gui/hud_secondaryweapon" + n + ".dds", 128, 128, [p](G& g) { secondaryIcon(g, p); }});
    t.push_back({"textures/gui/hud_secondaryweapon_bar" + n + ".dds", 128, 128,
                 [p](G& g) { g.fill(G::circle(64, 64, 55), kPlayer[p].withAlpha(0.45f)); }});
    t.push_back({"textures/gui/hud_secondaryweapon_glow" + n + ".dds", 128, 128, [p](G& g) {
                   for (int i = 0; i < 5; ++i)
                     g.fill(G::ring(64, 64, 54.0f - float(i) * 2, 62), kPlayer[p].withAlpha(0.25f));
                 }});
    t.push_back({"textures/gui/hud_secondaryweapon_ready" + n + ".dds", 128, 128,
                 [](G& g) { g.fill(G::ring(64, 64, 56, 63), kWhite); }});
  }
  t.push_back({"textures/gui/hud_combimeter_needle.dds", 48, 48, [](G& g) {
                 g.fill(G::polygon({{24, 1}, {28, 24}, {24, 30}, {20, 24}}), C::hex(0xFF5A3CFF));
                 g.fill(G::circle(24, 24, 6), kWhite);
               }});
  t.push_back({"textures/gui/hud_secondaryweapon_blastwave.dds", 90, 90, [](G& g) {
                 for (int i = 0; i < 3; ++i)
                   g.fill(G::ring(45, 45, 14.0f + float(i) * 11, 17.0f + float(i) * 11), kWhite.withAlpha(0.8f - 0.2f * float(i)));
               }});
  t.push_back({"textures/gui/hud_boss_healthbar.dds", 512, 88, [](G& g) {
                 g.fill(G::roundRect(0, 0, 512, 88, 20), G::vertical(0, 88, kPanelLight, kPanel));
                 g.fill(G::without(G::roundRect(0, 0, 512, 88, 20), G::roundRect(3, 3, 509, 85, 17)), C::hex(0xD64545FF));
                 g.fill(G::roundRect(74, 18, 506, 70, 8), C::hex(0x0A0E14FF));
                 g.fill(G::circle(38, 44, 26), C::hex(0x0A0E14FF));
               }});
  t.push_back({"textures/gui/hud_boss_healthbar_health.dds", 504, 88, [](G& g) {
                 // The skull cap (always shown) and the 428-pixel bar.
                 g.fill(G::circle(38, 42, 19), C::hex(0xE8E2D0FF));
                 g.fill(G::roundRect(28, 50, 48, 66, 4), C::hex(0xE8E2D0FF));
                 g.fill(G::circle(31, 42, 5), C::hex(0x1A1A1AFF));
                 g.fill(G::circle(45, 42, 5), C::hex(0x1A1A1AFF));
                 g.fill(G::roundRect(77, 21, 503, 67, 6), G::vertical(21, 67, C::hex(0xFF6B5BFF), C::hex(0x9E1020FF)));
                 g.fill(G::roundRect(80, 24, 500, 32, 3), kWhite.withAlpha(0.3f));
                 for (int i = 1; i < 3; ++i)
                   g.fill(G::roundRect(76.0f + 428.0f * float(i) / 3 - 1, 21, 76.0f + 428.0f * float(i) / 3 + 1, 67, 0),
                          C::hex(0x200000B0));
               }});
  t.push_back({"textures/gui/hud_levelprogressbar_bg.dds", 500, 24, [](G& g) {
                 g.fill(G::roundRect(0, 2, 500, 22, 10), kPanel);
                 g.fill(G::roundRect(4, 9, 496, 15, 3), G::horizontal(4, 496, C::hex(0x3D4C66FF), C::hex(0x8FA3BFFF)));
                 g.fill(G::polygon({{486, 4}, {499, 12}, {486, 20}}), kGold);
               }});
  t.push_back({"textures/gui/hud_levelprogressbar_marker.dds", 24, 32, [](G& g) {
                 g.fill(G::polygon({{12, 31}, {2, 14}, {12, 2}, {22, 14}}), kShadow);
                 g.fill(G::polygon({{12, 28}, {4, 14}, {12, 4}, {20, 14}}), kPlayer[0]);
                 g.fill(G::circle(12, 14, 3), kWhite);
               }});
  t.push_back({"textures/gui/hud_levelprogressbar_checkpoint.dds", 16, 24, [](G& g) {
                 g.fill(G::roundRect(2, 2, 4, 22, 1), kWhite);
                 g.fill(G::polygon({{4, 3}, {15, 7}, {4, 12}}), kGold);
               }});
  // What a paid-out pick-up sends into the HUD: a coin and a crystal that
  // fly to the panel's gold and torvalen symbols, and the star that pops up
  // for its score.
  t.push_back({"textures/gui/hud_pickup_gold.dds", 64, 64, [](G& g) {
                 g.fill(G::circle(32, 34, 28), kShadow);
                 g.fill(G::circle(32, 32, 27), G::vertical(5, 59, C::hex(0xFFE9A8FF), C::hex(0xE0A422FF)));
                 g.fill(G::ring(32, 32, 19, 23), C::hex(0xB8860BFF));
                 g.fill(G::roundRect(29, 20, 35, 44, 2), C::hex(0xB8860BFF));
                 g.fill(G::circle(24, 22, 4), kWhite.withAlpha(0.7f));
               }});
  t.push_back({"textures/gui/hud_pickup_torvalen.dds", 64, 64, [](G& g) {
                 g.fill(G::polygon({{32, 3}, {54, 33}, {32, 62}, {10, 33}}), kShadow);
                 g.fill(G::polygon({{32, 4}, {51, 32}, {32, 59}, {13, 32}}), G::vertical(4, 59, kTorvalenTop, kTorvalenBottom));
                 g.fill(G::polygon({{32, 4}, {32, 59}, {13, 32}}), kWhite.withAlpha(0.25f));
                 g.fill(G::polygon({{32, 12}, {38, 30}, {32, 26}}), kWhite.withAlpha(0.7f));
               }});
  t.push_back({"textures/gui/hud_pickup_score.dds", 96, 96, [](G& g) {
                 std::vector<std::pair<float, float>> star, shadow;
                 for (int i = 0; i < 10; ++i) {
                   const float a = float(i) * 3.14159265f / 5.0f;
                   const float r = i % 2 == 0 ? 44.0f : 19.0f;
                   star.push_back({48 + r * std::sin(a), 49 - r * std::cos(a)});
                   shadow.push_back({48 + r * std::sin(a), 52 - r * std::cos(a)});
                 }
                 g.fill(G::polygon(shadow), kShadow);
                 g.fill(G::polygon(star), G::vertical(5, 90, C::hex(0xFFF3B0FF), kGold));
                 g.fill(G::roundRect(44, 34, 52, 62, 2), C::hex(0xB8560BFF));
                 g.fill(G::roundRect(34, 44, 62, 52, 2), C::hex(0xB8560BFF));
               }});
  // Menu elements.
  t.push_back({"textures/gui/elements/selection_mainmenu.dds", 640, 72, [](G& g) {
                 auto paint = [](float x, float) {
                   const float d = std::fabs(x - 320.0f) / 320.0f;
                   return kPlayer[0].withAlpha(0.85f * (1.0f - d * d));
                 };
                 g.fill(G::roundRect(0, 6, 640, 66, 12), paint);
                 g.fill(G::roundRect(40, 8, 600, 11, 1), kWhite.withAlpha(0.6f));
                 g.fill(G::roundRect(40, 61, 600, 64, 1), kWhite.withAlpha(0.6f));
               }});
  // The pause and Game Over menus' bar: as the main menu's, in the warm
  // colour of their notices.
  t.push_back({"textures/gui/elements/selection_ingamemenu.dds", 640, 72, [](G& g) {
                 auto paint = [](float x, float) {
                   const float d = std::fabs(x - 320.0f) / 320.0f;
                   return kPlayer[1].withAlpha(0.8f * (1.0f - d * d));
                 };
                 g.fill(G::roundRect(0, 6, 640, 66, 12), paint);
                 g.fill(G::roundRect(40, 8, 600, 11, 1), kWhite.withAlpha(0.55f));
                 g.fill(G::roundRect(40, 61, 600, 64, 1), kWhite.withAlpha(0.55f));
               }});
  t.push_back({"textures/gui/elements/selection_short.dds", 640, 72, [](G& g) {
                 g.fill(G::without(G::roundRect(0, 0, 640, 72, 14), G::roundRect(4, 4, 636, 68, 10)), kPlayer[0]);
                 g.fill(G::roundRect(4, 4, 636, 68, 10), kPlayer[0].withAlpha(0.18f));
               }});
  for (const char* field : {"infofield_short", "infofield_button", "infofield_tickbox"}) {
    t.push_back({std::string("textures/gui/elements/") + field + ".dds", 400, 64, [](G& g) {
                   g.fill(G::roundRect(0, 0, 400, 64, 12), G::vertical(0, 64, kPanelLight, kPanel));
                   g.fill(G::without(G::roundRect(0, 0, 400, 64, 12), G::roundRect(2, 2, 398, 62, 10)), kEdge.withAlpha(0.6f));
                 }});
  }
  t.push_back({"textures/gui/elements/selection_scrollbar.dds", 64, 520, [](G& g) {
                 g.fill(G::roundRect(8, 0, 56, 520, 18), kPanel);
                 g.fill(G::roundRect(28, 70, 36, 450, 4), C::hex(0x3D4C66FF));
               }});
  t.push_back({"textures/gui/elements/scrollbar_progress.dds", 64, 80, [](G& g) {
                 g.fill(G::roundRect(14, 2, 50, 78, 14), G::vertical(2, 78, C::hex(0x7FE6FFFF), kPlayer[0]));
                 for (int i = 0; i < 3; ++i)
                   g.fill(G::roundRect(22, 30.0f + float(i) * 8, 42, 33.0f + float(i) * 8, 1), kPanel);
               }});
  t.push_back({"textures/gui/menu_ingame.dds", 720, 560, [](G& g) {
                 g.fill(G::roundRect(0, 0, 720, 560, 28), G::vertical(0, 560, C::hex(0x1C2636EE), C::hex(0x0D121BF2)));
                 g.fill(G::without(G::roundRect(0, 0, 720, 560, 28), G::roundRect(3, 3, 717, 557, 25)), kEdge.withAlpha(0.7f));
                 g.fill(G::roundRect(60, 12, 660, 16, 2), kPlayer[0]);
               }});
  // The torvalen tip beside the Game Over menu: a crystal on a badge, no
  // wider than the gap the tip's text leaves it (160 pixels).
  t.push_back({"textures/gui/menu_ingame_tip_torvalen.dds", 128, 128, [](G& g) {
                 g.fill(G::circle(64, 64, 62), C::hex(0x0B1018E8));
                 g.fill(G::ring(64, 64, 58, 62), kTorvalenTop);
                 const std::vector<std::pair<float, float>> gem = {{64, 14}, {98, 44}, {88, 100}, {64, 116},
                                                                   {40, 100}, {30, 44}};
                 g.fill(G::polygon(gem), G::vertical(14, 116, kTorvalenTop, kTorvalenBottom));
                 g.fill(G::polygon({{64, 14}, {98, 44}, {64, 54}}), kWhite.withAlpha(0.55f));
                 g.fill(G::polygon({{64, 14}, {64, 54}, {30, 44}}), kWhite.withAlpha(0.3f));
                 g.fill(G::polygon({{64, 54}, {88, 100}, {64, 116}}), C::hex(0x00000040));
               }});
  // The plates behind the players' names in the hub of a network game: a
  // badge with the player's number, room for the name (from x 100) and the
  // ready mark (from x 380). The plate ends at x 448: player 2's (500 layout
  // pixels right of player 1's at 720) then ends 8 layout pixels before the
  // garage's money meter.
  for (int p = 0; p < 2; ++p) {
    t.push_back({"textures/gui/elements/player_status_player" + std::to_string(p + 1) + ".dds", 460, 100,
                 [p](G& g) {
                   const C accent = kPlayer[p];
                   g.fill(G::roundRect(2, 2, 448, 98, 22), G::vertical(2, 98, kPanelLight, kPanel));
                   g.fill(G::without(G::roundRect(2, 2, 448, 98, 22), G::roundRect(5, 5, 445, 95, 19)),
                          accent.withAlpha(0.9f));
                   g.fill(G::circle(50, 50, 36), accent);
                   g.fill(G::ring(50, 50, 32, 36), kWhite.withAlpha(0.8f));
                   g.fill(GuiText::label(std::to_string(p + 1), 50, 52, 48, 40), kWhite);
                 }});
  }
  t.push_back({"textures/gui/icon_buttons_keyboard.dds", 512, 512, [](G& g) { iconSheet(g, false); }});
  t.push_back({"textures/gui/icon_buttons_xbox360.dds", 512, 512, [](G& g) { iconSheet(g, true); }});
  t.push_back({"textures/gui/mouseCursor.dds", 32, 32, [](G& g) {
                 g.fill(G::polygon({{1, 1}, {1, 27}, {8, 21}, {13, 31}, {18, 29}, {13, 19}, {22, 19}}), C::hex(0x101010FF));
                 g.fill(G::polygon({{3, 5}, {3, 23}, {8.5f, 18}, {13.5f, 27.5f}, {15.5f, 26.5f}, {10.5f, 17}, {17.5f, 17}}), kWhite);
               }});
  for (FrontEndTexture& f : frontEndTextures())
    t.push_back({f.name, f.w, f.h, std::move(f.draw)});
  for (FrontEndTexture& f : menuScreenTextures())
    t.push_back({f.name, f.w, f.h, std::move(f.draw)});
  return t;
}
} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr,
                 "usage: torvalen-guiart <data folder> [<stamp file> [<inventory sql> [<label font>]]]\n");
    return 2;
  }
  if (argc == 5)
    GuiText::setFont(argv[4]);
  int count = 0;
  for (const Texture& t : textures()) {
    G canvas(t.w, t.h);
    t.draw(canvas);
    if (!canvas.write(argv[1], t.name))
      return 1;
    ++count;
  }
  const int mapCount = drawWorldMapTextures(argv[1]);
  if (mapCount < 0)
    return 1;
  count += mapCount;
  if (argc >= 4) {
    const int shopCount = drawShopTextures(argv[1], argv[3]);
    if (shopCount < 0)
      return 1;
    count += shopCount;
  }
  if (argc >= 3)
    std::ofstream(argv[2]) << count << " GUI textures\n";
  return 0;
}
