/*
 * Draws the garage shop's pictures procedurally and writes each through GuiCanvas::write. The
 * inventory SQL is scanned for item picture paths; each path's folder name picks a shape and the
 * whole path picks a colour, and cell paints that shape three times, once per upgrade level.
 * paintIf tests one point per pixel and is used for the item cells and overlays, while the coin,
 * meter and plate use GuiCanvas::fill with its shape helpers. After the item pictures come five
 * fixed pictures, and writing stops at the first failure.
 */
#include "ShopArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "GuiCanvas.h"

namespace {
using C = GuiColor;
using G = GuiCanvas;

// Direct painting, one sample per pixel: the pictures are many and small.
void paintIf(G& g, int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& inside, C c) {
  // Both ranges are clipped to the canvas, so a box partly off the canvas is painted only where it
  // overlaps. Each pixel is tested once, at its centre (x + 0.5, y + 0.5).
  for (int y = std::max(0, y0); y < std::min(g.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(g.width, x1); ++x)
      if (inside(float(x) + 0.5f, float(y) + 0.5f))
        g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = c;
}

C itemColour(const std::string& name) {
  // 32-bit FNV-1a hash of the name, so the same path always gives the same colour.
  unsigned h = 2166136261u;
  for (char ch : name)
    h = (h ^ unsigned(char(ch))) * 16777619u;
  // The hash picks a hue of 0..359 degrees, scaled to six sextants of 0..6.
  const float hue = float(h % 360) / 60.0f;
  const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
  const float r[6] = {1, x, 0, 0, x, 1}, gg[6] = {x, 1, 1, x, 0, 0}, b[6] = {0, 0, x, 1, 1, x};
  const int i = int(hue) % 6;
  // Each channel is mapped into 0.25..0.95, so no item is black or white. Example: h % 360 = 90
  // gives hue 1.5, x = 0.5 and i = 1, so the colour is (0.6, 0.95, 0.25).
  return {0.25f + 0.7f * r[i], 0.25f + 0.7f * gg[i], 0.25f + 0.7f * b[i], 1.0f};
}

// One cell: a rounded tile, the category's shape in the item's colour, and
// level pips.
void cell(G& g, int ox, const std::string& kind, C colour, int level) {
  const C dark = C::hex(0x1B2230FF), light = colour.lerp(C::hex(0xFFFFFFFF), 0.4f);
  // The shape's centre sits 4 pixels above the tile's centre (64), which leaves room below for the
  // level pips at y 106.
  const float cx = float(ox) + 64.0f, cy = 60.0f;
  paintIf(
      g, ox, 0, ox + 128, 128,
      [&](float x, float y) {
        // Distance from the point to a 104-pixel square centred at (cx, 64). A distance within 10
        // gives a 124-pixel tile whose corners have a radius of 10.
        const float dx = std::max(std::fabs(x - cx) - 52.0f, 0.0f),
                    dy = std::max(std::fabs(y - 64.0f) - 52.0f, 0.0f);
        return dx * dx + dy * dy <= 100.0f;
      },
      dark);
  // Both helpers clip to this cell's 128 columns, so a shape cannot spill into the next level's
  // cell.
  auto rect = [&](float x0, float y0, float x1, float y1, C c) {
    paintIf(
        g, ox, 0, ox + 128, 128, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c);
  };
  auto disc = [&](float x, float y, float r, C c) {
    paintIf(
        g, ox, 0, ox + 128, 128,
        [=](float px, float py) { return (px - x) * (px - x) + (py - y) * (py - y) <= r * r; }, c);
  };
  // kind is the item path's folder name. Any kind not listed here gets the plain disc.
  if (kind == "bodies") {
    rect(cx - 40, cy - 4, cx + 40, cy + 14, colour);
    rect(cx - 20, cy - 20, cx + 16, cy - 4, light);
    disc(cx - 26, cy + 18, 11, C::hex(0x101010FF));
    disc(cx + 26, cy + 18, 11, C::hex(0x101010FF));
  } else if (kind == "primary") {
    rect(cx - 36, cy - 8, cx + 36, cy + 6, colour);
    rect(cx + 10, cy - 14, cx + 40, cy - 8, light);
    rect(cx - 30, cy + 6, cx - 16, cy + 26, colour.lerp(dark, 0.3f));
  } else if (kind == "rams") {
    paintIf(
        g, ox, 0, ox + 128, 128,
        [=](float x, float y) {
          // A wedge opening to the right, with its point at cx - 34. Its half-height grows by 0.45
          // per pixel, reaching 30.6 at cx + 34.
          return x > cx - 34 && x < cx + 34 && std::fabs(y - cy) < (x - (cx - 34)) * 0.45f;
        },
        colour);
    rect(cx - 40, cy - 4, cx - 30, cy + 4, light);
  } else {
    disc(cx, cy, 26, colour);
    disc(cx - 8, cy - 8, 9, light);
  }
  // The pips are 18 pixels apart and centred on cx: at level 3 they sit at cx - 18, cx and cx +
  // 18.
  for (int i = 0; i < level; ++i)
    disc(cx - float(level - 1) * 9.0f + float(i) * 18.0f, 106.0f, 6.0f, C::hex(0xFFD166FF));
}

std::vector<std::string> itemPictures(const std::string& sql) {
  // An unreadable file and a file with no matching path both give an empty list.
  std::ifstream in(sql);
  if (!in)
    return {};
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // The set drops repeated paths and sorts them, so each picture is drawn once, in a fixed order.
  std::set<std::string> names;
  const std::regex picture("textures/gui/shop/items/[A-Za-z0-9_]+/[A-Za-z0-9_]+\\.dds");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), picture); it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return {names.begin(), names.end()};
}
} // namespace

int drawShopTextures(const std::string& folder, const std::string& inventorySql) {
  const std::vector<std::string> pictures = itemPictures(inventorySql);
  if (pictures.empty()) {
    std::fprintf(stderr, "torvalen-guiart: no shop pictures named in %s\n", inventorySql.c_str());
    return -1;
  }
  int count = 0;
  for (const std::string& name : pictures) {
    // For example, "textures/gui/shop/items/bodies/x.dds" gives the kind "bodies".
    const std::string kind = std::filesystem::path(name).parent_path().filename().string();
    // Three 128-pixel cells side by side, for levels 1, 2 and 3.
    G g(384, 128);
    for (int level = 0; level < 3; ++level)
      cell(g, level * 128, kind, itemColour(name), level + 1);
    // Returns at the first failed write. Pictures already written are left on disk.
    if (!g.write(folder, name))
      return -1;
    ++count;
  }
  const std::string dir = "textures/gui/shop/";
  G coin(64, 64);
  // The shadow disc sits 2 pixels below the coin and is translucent.
  coin.fill(G::circle(32, 33, 26), C::hex(0x00000070));
  coin.fill(G::circle(32, 31, 26), C::hex(0xB8860BFF));
  coin.fill(G::circle(32, 31, 21), G::vertical(10, 52, C::hex(0xFFE680FF), C::hex(0xE0A800FF)));
  coin.fill(G::roundRect(28, 19, 36, 43, 3), C::hex(0xB8860BFF));
  // The money meter: the garage centres its picture 120 layout pixels left
  // of the screen's right edge, so the picture's last 8 columns lie beyond
  // the edge. The meter itself ends 20 columns before them, clear of the
  // edge at every size, the count inside it.
  G meter(256, 128);
  meter.fill(G::roundRect(4, 8, 236, 120, 24), C::hex(0x141B26E0));
  // Subtracting the inset shape leaves a 5-pixel gold rim around the dark body.
  meter.fill(G::without(G::roundRect(4, 8, 236, 120, 24), G::roundRect(9, 13, 231, 115, 20)),
             C::hex(0xFFD166FF));
  meter.fill(G::circle(44, 64, 22), C::hex(0xE0A800FF));
  meter.fill(G::circle(44, 64, 17), C::hex(0xFFE680FF));
  G plate(720, 560);
  // The plate starts at y -30, so its top corners lie off the canvas: its top edge is square and
  // only the bottom corners are rounded.
  plate.fill(G::roundRect(0, -30, 700, 550, 30), C::hex(0x141B26D8));
  // The inner shape shares the outer's left and top, so the rim shows only on the right and
  // bottom, 6 pixels wide.
  plate.fill(G::without(G::roundRect(0, -30, 700, 550, 30), G::roundRect(0, -30, 694, 544, 26)),
             C::hex(0xC9A66BFF));
  // Between the description (four lines from y 140) and the buy row (y 425).
  plate.fill(G::roundRect(100, 413, 620, 415, 1), C::hex(0xC9A66B90));
  // The overlays over an item's picture (the picture covers the middle 128
  // texels of their 256): the equipped mark in the top 128 rows, and one,
  // two or three level stars in the rows 0, 128 and 256 of the star sheet.
  G equipped(256, 128);
  // A green disc of radius 18 (324 = 18 squared) centred at (168, 26).
  paintIf(
      equipped, 150, 8, 186, 44,
      [](float x, float y) { return (x - 168) * (x - 168) + (y - 26) * (y - 26) <= 324; },
      C::hex(0x2EAD4BFF));
  paintIf(
      equipped, 150, 8, 186, 44,
      [](float x, float y) {
        // The two strokes of a check mark, each 7 pixels thick.
        const bool shortArm = x >= 158 && x <= 168 && std::fabs(y - (x - 158) - 24) < 3.5f;
        const bool longArm = x >= 166 && x <= 180 && std::fabs(y - (34 - (x - 166) * 1.1f)) < 3.5f;
        return shortArm || longArm;
      },
      C::hex(0xFFFFFFFF));
  G stars(256, 384);
  for (int level = 1; level <= 3; ++level) {
    // Each star row sits at y 112 within its 128-row band: 112, 240 and 368.
    const float cy = float((level - 1) * 128) + 112.0f;
    for (int i = 0; i < level; ++i) {
      // The stars are 22 pixels apart and centred on x 128: level 3 puts them at 106, 128 and 150.
      const float cx = 128.0f - float(level - 1) * 11.0f + float(i) * 22.0f;
      paintIf(
          stars, int(cx) - 12, int(cy) - 12, int(cx) + 12, int(cy) + 12,
          [cx, cy](float x, float y) {
            // A five-pointed star: radius between 4.5 and 10 by angle.
            const float a = std::atan2(y - cy, x - cx) + 1.5708f;
            const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            // k runs from 1 at each point to 0 between points, five times around. The +10 keeps
            // the fmod argument positive, and the quarter-turn offset in a places a point straight
            // up.
            const float k = std::fabs(std::fmod(a * 5.0f / 6.28318f + 10.0f, 1.0f) - 0.5f) * 2.0f;
            return r <= 4.5f + 5.5f * k;
          },
          C::hex(0xFFD166FF));
    }
  }
  // Short-circuit order: the writes stop at the first one that fails.
  if (!coin.write(folder, dir + "shop_coin.dds") || !meter.write(folder, dir + "shop_moneymeter.dds") ||
      !plate.write(folder, dir + "shop_infoplate.dds") ||
      !equipped.write(folder, dir + "shop_item_overlays.dds") ||
      !stars.write(folder, dir + "shop_item_overlays_stars.dds"))
    return -1;
  // The item pictures plus the five fixed pictures.
  return count + 5;
}
