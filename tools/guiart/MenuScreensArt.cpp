#include "MenuScreensArt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "GuiText.h"

namespace {
using C = GuiColor;
using G = GuiCanvas;
using Points = std::vector<std::pair<float, float>>;

const C kPanel = C::hex(0x141B26F0);
const C kPanelLight = C::hex(0x2A3850F4);
const C kEdge = C::hex(0x8FA3BFFF);
const C kAccent = C::hex(0x2EC4E6FF);
const C kWarm = C::hex(0xFF9F1CFF);
const C kWhite = C::hex(0xFFFFFFFF);
const C kShadow = C::hex(0x00000090);
const C kGold = C::hex(0xFFD166FF);
const C kCrystal = C::hex(0x9DFFE0FF);
const C kCrystalDeep = C::hex(0x1FA67AFF);
const C kPadButtons[4] = {C::hex(0x3DDC84FF), C::hex(0xFF5252FF), C::hex(0x448AFFFF), C::hex(0xFFD740FF)};

constexpr float kPi = 3.14159265f;

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

float smooth(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Draws in layout pixels (the 1920 x 1080 screen the front end is laid out
// in) on a canvas of `k` canvas pixels per layout pixel; every shape is
// filled only within its bounds.
struct Painter {
  G& g;
  float k;

  G::Paint at(C c) const {
    return [c](float, float) { return c; };
  }
  // A gradient from top to bottom between layout rows y0 and y1.
  G::Paint vertical(float y0, float y1, C top, C bottom) const {
    return G::vertical(y0 * k, y1 * k, top, bottom);
  }
  void rect(float x0, float y0, float x1, float y1, float r, const G::Paint& paint) {
    g.fillWithin(x0 * k - 1, y0 * k - 1, x1 * k + 1, y1 * k + 1,
                 G::roundRect(x0 * k, y0 * k, x1 * k, y1 * k, r * k), paint);
  }
  void rect(float x0, float y0, float x1, float y1, float r, C c) { rect(x0, y0, x1, y1, r, at(c)); }
  // A rounded frame `w` wide inside the rectangle.
  void frame(float x0, float y0, float x1, float y1, float r, float w, C c) {
    g.fillWithin(x0 * k - 1, y0 * k - 1, x1 * k + 1, y1 * k + 1,
                 G::without(G::roundRect(x0 * k, y0 * k, x1 * k, y1 * k, r * k),
                            G::roundRect((x0 + w) * k, (y0 + w) * k, (x1 - w) * k, (y1 - w) * k,
                                         std::max(0.0f, r - w) * k)),
                 at(c));
  }
  void circle(float cx, float cy, float r, const G::Paint& paint) {
    g.fillWithin((cx - r) * k - 1, (cy - r) * k - 1, (cx + r) * k + 1, (cy + r) * k + 1,
                 G::circle(cx * k, cy * k, r * k), paint);
  }
  void circle(float cx, float cy, float r, C c) { circle(cx, cy, r, at(c)); }
  void ring(float cx, float cy, float r0, float r1, C c) {
    g.fillWithin((cx - r1) * k - 1, (cy - r1) * k - 1, (cx + r1) * k + 1, (cy + r1) * k + 1,
                 G::ring(cx * k, cy * k, r0 * k, r1 * k), at(c));
  }
  void poly(const Points& points, const G::Paint& paint) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    Points scaled;
    for (auto [x, y] : points) {
      scaled.push_back({x * k, y * k});
      x0 = std::min(x0, x * k);
      y0 = std::min(y0, y * k);
      x1 = std::max(x1, x * k);
      y1 = std::max(y1, y * k);
    }
    g.fillWithin(x0 - 1, y0 - 1, x1 + 1, y1 + 1, G::polygon(scaled), paint);
  }
  void poly(const Points& points, C c) { poly(points, at(c)); }
  // A straight stroke `w` wide from (x0, y0) to (x1, y1), round at its ends.
  void line(float x0, float y0, float x1, float y1, float w, C c) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.0f)
      return;
    const float nx = -dy / len * w * 0.5f, ny = dx / len * w * 0.5f;
    poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
    circle(x0, y0, w * 0.5f, c);
    circle(x1, y1, w * 0.5f, c);
  }
  // A polyline with a dark outline, as the help pages' callouts are drawn.
  void callout(const Points& points, C c) {
    for (std::size_t i = 1; i < points.size(); ++i)
      line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, 9.0f, kShadow);
    for (std::size_t i = 1; i < points.size(); ++i)
      line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, 4.0f, c);
    circle(points.front().first, points.front().second, 8.0f, c);
    circle(points.back().first, points.back().second, 6.0f, c);
  }
  void text(const std::string& s, float cx, float cy, float height, float maxWidth, C c) {
    const float hw = maxWidth * 0.5f + 4.0f, hh = height + 4.0f;
    g.fillWithin((cx - hw) * k, (cy - hh) * k, (cx + hw) * k, (cy + hh) * k,
                 GuiText::label(s, cx * k, cy * k, height * k, maxWidth * k), at(c));
  }
};

// Every pixel painted by a function of its layout position (backgrounds).
template <class F> void paintPixels(G& g, float k, F colour) {
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      C c = colour((float(x) + 0.5f) / k, (float(y) + 0.5f) / k);
      c.a = 1.0f;
      g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = c;
    }
}

C scaled(C c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

unsigned hash(int x, int y) {
  unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// The calm backdrop of the menu screens: the night blue of the title
// screen's sky, a faint diagonal weave and a darker rim.
C menuBackdrop(float x, float y) {
  const float t = y / 1080.0f;
  C c = C::hex(0x0B1224FF).lerp(C::hex(0x1A2746FF), t);
  c = c.lerp(C::hex(0x3A2340FF), smooth(0.55f, 1.0f, t) * 0.5f);
  const float weave = std::sin((x + y) * 0.045f) * std::sin((x - y) * 0.045f);
  c = scaled(c, 1.0f + 0.05f * weave);
  // A soft light behind the middle of the screen.
  const float dx = (x - 1040.0f) / 1920.0f, dy = (y - 520.0f) / 1080.0f;
  c = c.lerp(C::hex(0x2B4B7AFF), std::exp(-(dx * dx * 6.0f + dy * dy * 5.0f)) * 0.35f);
  const float vx = x / 1920.0f - 0.5f, vy = y / 1080.0f - 0.5f;
  return scaled(c, 0.6f + 0.4f * clamp01(1.0f - (vx * vx + vy * vy) * 1.3f));
}

// A big box of the menu screens: a dark glassy panel, a rim, a light line
// along its top and an accent bar.
void superbox(G& g, C accent) {
  Painter p{g, 1.0f};
  const float w = float(g.width), h = float(g.height);
  p.rect(6, 10, w - 2, h - 2, 34, kShadow);
  p.rect(2, 2, w - 6, h - 8, 32, p.vertical(2, h - 8, C::hex(0x233149EE), C::hex(0x0C121CF2)));
  p.frame(2, 2, w - 6, h - 8, 32, 3, kEdge.withAlpha(0.75f));
  p.rect(40, 9, w - 46, 12, 1.5f, C::hex(0xFFFFFF30));
  p.rect(60, 22, 200, 28, 3, accent);
}

// The slot list's row field and the options' highlight.
void longField(G& g) {
  Painter p{g, 1.0f};
  const float w = float(g.width), h = float(g.height);
  p.rect(0, 0, w, h, h * 0.5f, p.vertical(0, h, C::hex(0x1E2A3EE8), C::hex(0x101724EE)));
  p.frame(0, 0, w, h, h * 0.5f, 2, kEdge.withAlpha(0.45f));
}

void selectionBar(G& g) {
  const float w = float(g.width), h = float(g.height);
  G::Paint glow = [w](float x, float) {
    const float d = std::fabs(x - w * 0.5f) / (w * 0.5f);
    return kAccent.withAlpha(0.55f * (1.0f - d * d * d * d));
  };
  g.fill(G::roundRect(0, 4, w, h - 4, (h - 8) * 0.5f), glow);
  g.fill(G::roundRect(30, 5, w - 30, 8, 1.5f), kWhite.withAlpha(0.55f));
  g.fill(G::roundRect(30, h - 8, w - 30, h - 5, 1.5f), kWhite.withAlpha(0.55f));
}

// A bar of 16 segments: the gamma ramp from black to white, the volume
// ramp as bars growing to the right.
void gammaRamp(G& g) {
  const float w = float(g.width), h = float(g.height), seg = w / 16.0f;
  for (int i = 0; i < 16; ++i) {
    const float v = (float(i) + 0.5f) / 16.0f;
    g.fill(G::roundRect(float(i) * seg + 1, 2, float(i + 1) * seg - 1, h - 2, 2), C{v, v, v, 1.0f});
  }
}

void volumeRamp(G& g) {
  const float w = float(g.width), h = float(g.height), seg = w / 16.0f;
  for (int i = 0; i < 16; ++i) {
    const float t = (float(i) + 1.0f) / 16.0f;
    const float top = h - 2 - (h - 4) * (0.25f + 0.75f * t);
    g.fill(G::roundRect(float(i) * seg + 2, top, float(i + 1) * seg - 2, h - 2, 2),
           kAccent.lerp(kGold, t * t));
  }
}

// The frame every help page shares: the backdrop, a band for the title and
// a panel on the right where the texts go. The panel reaches far enough
// right to hold the Continue button (370 from the right edge, 336 wide).
// The title's line is centred at x 1240 from y 30; at 1280 pixels across
// (the largest title font against the screen) it reaches down to y 132,
// its descenders to 131: the underline runs below that, centred under it.
constexpr float kHelpPanelRight = 1896;
constexpr float kHelpTitleX = 1240, kHelpUnderlineHalf = 400, kHelpUnderlineY = 136;
void helpFrame(Painter& p, float panelX0) {
  const float panelX1 = kHelpPanelRight;
  paintPixels(p.g, p.k, [](float x, float y) { return scaled(menuBackdrop(x, y), 0.85f); });
  p.rect(panelX0, 20, panelX1, kHelpUnderlineY + 12, 30, C::hex(0x0A0F18B0));
  p.rect(kHelpTitleX - kHelpUnderlineHalf, kHelpUnderlineY, kHelpTitleX + kHelpUnderlineHalf,
         kHelpUnderlineY + 4, 2, kAccent.withAlpha(0.9f));
  p.rect(panelX0, kHelpUnderlineY + 18, panelX1, 1000, 30, C::hex(0x0A0F1870));
}

// Page 1: a pad in the middle with a callout from each control to where
// its label stands.
void helpPad(G& g) {
  Painter p{g, float(g.width) / 1920.0f};
  helpFrame(p, 700);
  const C body = C::hex(0x39465CFF), bodyDark = C::hex(0x1C2332FF), line = C::hex(0xE6EDF7FF);
  // Triggers and shoulder buttons first, the body over their lower part.
  p.rect(770, 268, 890, 330, 24, p.vertical(268, 330, C::hex(0x59657AFF), C::hex(0x2A3242FF)));
  p.rect(1090, 268, 1210, 330, 24, p.vertical(268, 330, C::hex(0x59657AFF), C::hex(0x2A3242FF)));
  p.rect(782, 318, 905, 352, 14, C::hex(0x47536AFF));
  p.rect(1075, 318, 1198, 352, 14, C::hex(0x47536AFF));
  p.circle(828, 600, 96, kShadow);
  p.circle(1152, 600, 96, kShadow);
  p.rect(748, 344, 1232, 584, 110, kShadow);
  const G::Paint shell = p.vertical(330, 690, body, bodyDark);
  p.circle(822, 590, 92, shell);
  p.circle(1158, 590, 92, shell);
  p.rect(742, 336, 1238, 576, 108, shell);
  p.rect(800, 350, 1180, 356, 3, C::hex(0xFFFFFF22));
  // Sticks, pad, middle buttons.
  p.circle(868, 440, 52, C::hex(0x141A25FF));
  p.circle(868, 440, 38, p.vertical(400, 480, C::hex(0x5A677DFF), C::hex(0x30394AFF)));
  p.circle(1064, 536, 46, C::hex(0x141A25FF));
  p.circle(1064, 536, 33, p.vertical(500, 570, C::hex(0x5A677DFF), C::hex(0x30394AFF)));
  p.rect(922, 514, 994, 538, 5, C::hex(0x141A25FF));
  p.rect(946, 490, 970, 562, 5, C::hex(0x141A25FF));
  p.rect(960, 430, 992, 446, 8, C::hex(0x141A25FF));
  p.rect(1004, 430, 1036, 446, 8, C::hex(0x141A25FF));
  // Face buttons: A below, B right, X left, Y above, in the pad sheet's colours.
  const struct {
    float x, y;
    int colour;
    const char* name;
  } face[] = {{1136, 488, 0, "A"}, {1180, 444, 1, "B"}, {1092, 444, 2, "X"}, {1136, 400, 3, "Y"}};
  for (const auto& b : face) {
    p.circle(b.x, b.y + 3, 24, kShadow);
    p.circle(b.x, b.y, 22, kPadButtons[b.colour]);
    p.text(b.name, b.x, b.y, 24, 30, C::hex(0x10141CFF));
  }
  // Callouts to the labels: brake, accelerate, boost, share, secondary and
  // primary fire, steering.
  p.callout({{830, 272}, {830, 233}, {806, 233}}, line);
  p.callout({{1150, 272}, {1150, 258}, {1273, 258}}, line);
  p.callout({{1092, 420}, {1092, 347}, {1300, 347}}, line);
  p.callout({{1158, 400}, {1250, 400}, {1250, 439}, {1362, 439}}, line);
  p.callout({{1204, 444}, {1300, 618}, {1336, 618}}, line);
  p.callout({{1136, 512}, {1136, 755}, {1250, 755}}, line);
  p.callout({{840, 486}, {790, 655}}, line);
}

// A key cap with its name (or an arrow) on it.
void keyCap(Painter& p, float x, float cy, float w, const std::string& name, int arrow = -1) {
  const float y0 = cy - 27, y1 = cy + 27;
  p.rect(x + 2, y0 + 5, x + w + 2, y1 + 5, 10, kShadow);
  p.rect(x, y0, x + w, y1, 10, p.vertical(y0, y1, C::hex(0x5C6A82FF), C::hex(0x2C3546FF)));
  p.frame(x, y0, x + w, y1, 10, 2, kEdge);
  const float cx = x + w * 0.5f;
  if (arrow < 0) {
    p.text(name, cx, cy - 1, 26, w - 14, kWhite);
    return;
  }
  // 0 up, 1 down, 2 left, 3 right.
  const float s = 13.0f;
  Points tri = arrow == 0   ? Points{{cx, cy - s}, {cx + s, cy + s * 0.7f}, {cx - s, cy + s * 0.7f}}
               : arrow == 1 ? Points{{cx, cy + s}, {cx + s, cy - s * 0.7f}, {cx - s, cy - s * 0.7f}}
               : arrow == 2 ? Points{{cx - s, cy}, {cx + s * 0.7f, cy - s}, {cx + s * 0.7f, cy + s}}
                            : Points{{cx + s, cy}, {cx - s * 0.7f, cy - s}, {cx - s * 0.7f, cy + s}};
  p.poly(tri, kWhite);
}

// A mouse with one of its buttons lit (0 left, 1 middle, 2 right).
void mouseIcon(Painter& p, float x, float cy, int lit) {
  const float y0 = cy - 28, y1 = cy + 28;
  p.rect(x + 2, y0 + 4, x + 42, y1 + 4, 20, kShadow);
  p.rect(x, y0, x + 40, y1, 20, p.vertical(y0, y1, C::hex(0x5C6A82FF), C::hex(0x2C3546FF)));
  p.frame(x, y0, x + 40, y1, 20, 2, kEdge);
  p.rect(x + 19, y0 + 2, x + 21, cy - 4, 1, kEdge);
  if (lit == 0)
    p.rect(x + 4, y0 + 4, x + 18, cy - 6, 8, kAccent);
  else if (lit == 2)
    p.rect(x + 22, y0 + 4, x + 36, cy - 6, 8, kAccent);
  else
    p.rect(x + 16, y0 + 10, x + 24, cy - 10, 4, kAccent);
}

// Page 2: the keys of each control, row by row, left of the labels.
void helpKeyboard(G& g) {
  Painter p{g, float(g.width) / 1920.0f};
  helpFrame(p, 420);
  // Row centres: the labels' tops plus half a line.
  // The last label ("Share" / "torvalen") has two lines: its row is two
  // lines tall.
  const float accelerate = 256, steering = 325, brake = 391, primary = 469, boost = 545, secondary = 625,
              share = 737;
  for (float row : {accelerate, steering, brake, primary, boost, secondary})
    p.rect(470, row - 33, 1740, row + 33, 33, C::hex(0xFFFFFF0C));
  p.rect(470, 678, 1740, 796, 33, C::hex(0xFFFFFF0C));
  const float x = 520;
  keyCap(p, x, accelerate, 56, "", 0);
  keyCap(p, x + 70, accelerate, 56, "W");
  keyCap(p, x, steering, 56, "", 2);
  keyCap(p, x + 62, steering, 56, "", 3);
  keyCap(p, x + 140, steering, 56, "A");
  keyCap(p, x + 202, steering, 56, "D");
  keyCap(p, x, brake, 56, "", 1);
  keyCap(p, x + 70, brake, 56, "S");
  keyCap(p, x, primary, 200, "Space");
  mouseIcon(p, x + 216, primary, 0);
  keyCap(p, x, boost, 56, "H");
  keyCap(p, x + 70, boost, 110, "Shift");
  mouseIcon(p, x + 196, boost, 1);
  keyCap(p, x, secondary, 56, "E");
  keyCap(p, x + 70, secondary, 56, "G");
  mouseIcon(p, x + 142, secondary, 2);
  keyCap(p, x, share, 56, "F");
  keyCap(p, x + 70, share, 90, "Ctrl");
}

// A small buggy seen from the side, facing right, `s` times its size.
void buggy(Painter& p, float x, float y, float s, C paint) {
  auto P = [&](float px, float py) { return std::pair<float, float>{x + px * s, y + py * s}; };
  p.poly({P(-95, -5), P(-80, -38), P(-30, -44), P(-5, -78), P(45, -78), P(70, -40), P(100, -32), P(108, -5)},
         paint);
  p.poly({P(0, -70), P(40, -70), P(58, -42), P(-14, -42)}, C::hex(0x9FD8F0D0));
  p.rect(x - 70 * s, y - 30 * s, x + 90 * s, y - 24 * s, 2 * s, C::hex(0xFFFFFF40));
  for (float wx : {-55.0f, 68.0f}) {
    p.circle(x + wx * s, y, 30 * s, C::hex(0x151515FF));
    p.circle(x + wx * s, y, 14 * s, C::hex(0x8A94A6FF));
  }
}

// A torvalen crystal: a tall hexagonal prism, lit from the upper left.
void crystal(Painter& p, float cx, float cy, float h, float glow) {
  const float w = h * 0.42f;
  if (glow > 0.0f) {
    // A soft radial glow around it.
    const float r = h * 1.1f, gx = cx * p.k, gy = cy * p.k, gr = r * p.k;
    p.circle(cx, cy, r, [=](float x, float y) {
      const float d = std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy)) / gr;
      const float f = clamp01(1.0f - d);
      return kCrystal.withAlpha(glow * 0.45f * f * f);
    });
  }
  p.poly({{cx, cy - h * 0.5f},
          {cx + w * 0.5f, cy - h * 0.22f},
          {cx + w * 0.5f, cy + h * 0.22f},
          {cx, cy + h * 0.5f},
          {cx - w * 0.5f, cy + h * 0.22f},
          {cx - w * 0.5f, cy - h * 0.22f}},
         kCrystalDeep);
  p.poly({{cx, cy - h * 0.5f},
          {cx, cy + h * 0.5f},
          {cx - w * 0.5f, cy + h * 0.22f},
          {cx - w * 0.5f, cy - h * 0.22f}},
         kCrystal);
  p.poly({{cx - w * 0.18f, cy - h * 0.3f},
          {cx - w * 0.05f, cy - h * 0.36f},
          {cx - w * 0.05f, cy + h * 0.2f},
          {cx - w * 0.18f, cy + h * 0.25f}},
         kWhite.withAlpha(0.6f));
}

void coin(Painter& p, float cx, float cy, float r) {
  p.circle(cx, cy, r, kGold);
  p.ring(cx, cy, r * 0.7f, r * 0.82f, C::hex(0xB8860BFF));
}

// Page 3: a buggy on a road past a checkpoint, coins and an enemy, left of
// the text.
void helpIntro(G& g) {
  Painter p{g, float(g.width) / 1920.0f};
  helpFrame(p, 680);
  p.rect(60, 160, 650, 1000, 30, C::hex(0x0A0F1890));
  // The road running into the distance.
  p.poly({{200, 980}, {520, 980}, {380, 380}, {340, 380}},
         p.vertical(380, 980, C::hex(0x2A2733FF), C::hex(0x3E3A4AFF)));
  for (int i = 0; i < 6; ++i) {
    const float t0 = float(i) / 6.0f, t1 = t0 + 0.07f;
    const float y0 = 400 + t0 * t0 * 560, y1 = 400 + t1 * t1 * 560;
    p.poly({{358 - t0 * 4, y0}, {362 + t0 * 4, y0}, {362 + t1 * 6, y1}, {358 - t1 * 6, y1}}, kWarm);
  }
  // The checkpoint arch.
  p.rect(250, 520, 268, 760, 4, kEdge);
  p.rect(452, 520, 470, 760, 4, kEdge);
  p.rect(240, 500, 480, 540, 10, kAccent);
  p.text("CHECKPOINT", 360, 520, 26, 220, C::hex(0x0B1220FF));
  for (float y : {610.0f, 680.0f, 760.0f})
    coin(p, 330 + (y - 600) * 0.2f, y, 14 + (y - 600) * 0.05f);
  buggy(p, 365, 910, 0.9f, C::hex(0x2EC4E6FF));
  // An enemy ahead, red.
  buggy(p, 372, 440, 0.3f, C::hex(0xD64545FF));
}

// Page 4: a big torvalen crystal beside a draining gauge.
void helpTorvalen(G& g) {
  Painter p{g, float(g.width) / 1920.0f};
  helpFrame(p, 790);
  p.rect(60, 160, 700, 1000, 30, C::hex(0x0A0F1890));
  crystal(p, 330, 520, 520, 1.0f);
  for (float x : {150.0f, 520.0f})
    crystal(p, x, 820, 140, 0.5f);
  // The gauge: the torvalen bar of the player panel, a third full.
  p.rect(600, 250, 660, 850, 18, C::hex(0x05080DF0));
  p.rect(606, 650, 654, 844, 14, p.vertical(650, 844, kCrystal, kCrystalDeep));
  // The hint's corner, its gold bar left of the text.
  // Its bottom stays clear of the Continue button.
  p.rect(716, 640, 1800, 900, 30, C::hex(0x0A0F18A0));
  p.rect(726, 656, 734, 770, 4, kGold);
}

// The credits' backdrop: dusk hills on the left, the column of names on the
// right on a quiet band.
C creditsBackdrop(float x, float y) {
  const float t = y / 1080.0f;
  C c = C::hex(0x070B1CFF).lerp(C::hex(0x24375FFF), t);
  c = c.lerp(C::hex(0x7A3B4AFF), smooth(0.5f, 1.0f, t) * 0.7f);
  const float dx = (x - 420.0f) / 1920.0f, dy = (y - 760.0f) / 1080.0f;
  c = c.lerp(kWarm, std::exp(-(dx * dx * 10.0f + dy * dy * 30.0f)) * 0.5f);
  if (t < 0.6f && hash(int(x), int(y)) % 2500 == 0)
    c = c.lerp(kWhite, 0.8f);
  // Three ranges of hills, the nearest darkest.
  const float hills[3][3] = {{720, 60, 0.004f}, {800, 45, 0.007f}, {880, 35, 0.011f}};
  for (int i = 0; i < 3; ++i) {
    const float top = hills[i][0] - hills[i][1] * (std::sin(x * hills[i][2] + float(i)) + 1.0f) -
                      30.0f * std::sin(x * hills[i][2] * 2.7f);
    if (y > top)
      c = C::hex(0x1A1426FF).lerp(C::hex(0x05060AFF), float(i) / 2.0f);
  }
  // The band behind the names (centred 600 pixels left of the right edge).
  const float band = std::exp(-std::pow((x - 1320.0f) / 380.0f, 6.0f));
  c = c.lerp(C::hex(0x05070CFF), band * 0.55f);
  return c;
}

// A word mark: the text in a gradient with an outline, and a device beside
// it drawn by `device`.
template <class Device>
void wordMark(G& g, const std::string& word, const std::string& tagline, float textX, Device device) {
  Painter p{g, 1.0f};
  const float w = float(g.width), h = float(g.height);
  const float cx = (textX + w) * 0.5f, maxW = w - textX - 20;
  const float size = tagline.empty() ? h * 0.5f : h * 0.42f;
  const float cy = tagline.empty() ? h * 0.5f : h * 0.42f;
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * kPi / 4.0f;
    g.fillWithin(textX, 0, w, h, GuiText::label(word, cx + std::cos(a) * 4, cy + std::sin(a) * 4, size, maxW),
                 C::hex(0x0A0E16FF));
  }
  g.fillWithin(textX, 0, w, h, GuiText::label(word, cx, cy, size, maxW),
               G::vertical(cy - size * 0.5f, cy + size * 0.5f, C::hex(0xFFF2C8FF), kWarm));
  if (!tagline.empty())
    p.text(tagline, cx, h * 0.82f, h * 0.14f, maxW, kEdge);
  device(p);
}

// The emblems of the story's three acts and of torvalen: a medallion with a
// picture.
template <class Picture> void emblem(G& g, C rim, Picture picture) {
  Painter p{g, 1.0f};
  const float c = float(g.width) * 0.5f;
  p.circle(c + 4, c + 6, c - 6, kShadow);
  p.circle(c, c, c - 8, p.vertical(8, 2 * c - 8, C::hex(0x2A3850FF), C::hex(0x0D121BFF)));
  p.ring(c, c, c - 16, c - 8, rim);
  picture(p, c);
}

// --- The slides that close the story -------------------------------------------

// Sunrise over the river: the buggy on the bank, home again.
C slideRiver(float x, float y) {
  const float t = y / 1080.0f, horizon = 600.0f;
  C c;
  if (y < horizon) {
    c = C::hex(0x2B3F7AFF).lerp(C::hex(0xF2A65AFF), smooth(0.0f, horizon / 1080.0f, t));
    const float dx = (x - 1300.0f) / 1920.0f, dy = (y - 560.0f) / 1080.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    c = c.lerp(C::hex(0xFFE7A0FF), std::exp(-d * d * 40.0f) * 0.9f);
    if (d < 0.045f)
      c = C::hex(0xFFF4D0FF);
  } else {
    c = C::hex(0x3B5E3AFF).lerp(C::hex(0x1C2A1AFF), (y - horizon) / 480.0f);
    // The river winding to the sun.
    const float u = (y - horizon) / 480.0f;
    const float centre = 1300.0f - 500.0f * u + 180.0f * std::sin(u * 5.0f);
    const float half = 20.0f + 260.0f * u * u;
    if (std::fabs(x - centre) < half) {
      c = C::hex(0xF2B36AFF).lerp(C::hex(0x2F5C8CFF), u);
      c = c.lerp(kWhite, 0.25f * (std::sin(x * 0.08f + y * 0.3f) > 0.96f));
    }
  }
  return c;
}

// The castle on its hill at night, fireworks over it.
C slideCastle(float x, float y) {
  const float t = y / 1080.0f;
  C c = C::hex(0x050818FF).lerp(C::hex(0x1D2550FF), t);
  if (hash(int(x), int(y)) % 1800 == 0)
    c = kWhite;
  const float hill = 760.0f - 180.0f * std::exp(-std::pow((x - 960.0f) / 420.0f, 2.0f));
  if (y > hill)
    c = C::hex(0x0B0D14FF);
  return c;
}

// The cave opening onto daylight, crystals glowing along its walls.
C slideCave(float x, float y) {
  const float dx = (x - 960.0f) / 1920.0f, dy = (y - 560.0f) / 1080.0f;
  const float d = std::sqrt(dx * dx * 1.3f + dy * dy);
  C c = C::hex(0x08070BFF).lerp(C::hex(0x201A26FF), clamp01(1.0f - d * 2.0f));
  // The opening: bright sky far away.
  const float open = std::sqrt(std::pow((x - 960.0f) / 300.0f, 2.0f) + std::pow((y - 520.0f) / 240.0f, 2.0f));
  if (open < 1.0f)
    c = C::hex(0xFFF3D6FF).lerp(C::hex(0x8FC8F0FF), open);
  else
    c = c.lerp(C::hex(0xFFE3B0FF), std::exp(-(open - 1.0f) * 3.0f) * 0.45f);
  return c;
}

// The buggy driving off along the road under the stars.
C slideRoad(float x, float y) {
  const float t = y / 1080.0f, horizon = 700.0f;
  C c;
  if (y < horizon) {
    c = C::hex(0x040714FF).lerp(C::hex(0x24305EFF), t / (horizon / 1080.0f));
    c = c.lerp(kWarm, smooth(0.5f, horizon / 1080.0f, t) * 0.45f);
    if (hash(int(x), int(y)) % 700 == 0)
      c = c.lerp(kWhite, 0.9f * (1.0f - t));
  } else {
    const float u = (y - horizon) / 380.0f;
    c = C::hex(0x1A1320FF).lerp(C::hex(0x07080CFF), u);
    const float half = u * 700.0f + 2.0f;
    const float off = std::fabs(x - 960.0f);
    if (off < half) {
      c = C::hex(0x2A2733FF);
      if (off < 0.02f * half + 1.0f && std::fmod(1.0f / (u + 0.03f), 1.6f) < 0.8f)
        c = kWarm;
    }
  }
  return c;
}

} // namespace

std::vector<FrontEndTexture> menuScreenTextures() {
  std::vector<FrontEndTexture> t;
  t.push_back({"textures/gui/menu_bg.dds", 480, 270, [](G& g) {
                 paintPixels(g, float(g.width) / 1920.0f,
                             [](float x, float y) { return menuBackdrop(x, y); });
               }});
  // Boxes: the options rows and the slot rows sit inside the first, the
  // drop-in and delete questions (with their buttons below the text) in the
  // second.
  t.push_back({"textures/gui/elements/superbox_options.dds", 1180, 640, [](G& g) { superbox(g, kAccent); }});
  // The multiplayer screens: the session list's box (from the name field
  // above the list to below its seventh row and the scroll bar), the
  // highlight of a session row (the row's width, over the columns), the
  // host form's fields and the lobby's player bars and pictures (a
  // driver's helmet in the player's colour).
  t.push_back(
      {"textures/gui/elements/superbox_serverlist.dds", 1240, 720, [](G& g) { superbox(g, kAccent); }});
  t.push_back({"textures/gui/elements/selection_mega.dds", 1130, 72, [](G& g) { selectionBar(g); }});
  t.push_back({"textures/gui/elements/infofield_single.dds", 400, 64, [](G& g) { longField(g); }});
  t.push_back({"textures/gui/elements/player_status.dds", 480, 88, [](G& g) {
                 Painter p{g, 1.0f};
                 p.rect(0, 0, 480, 88, 16, p.vertical(0, 88, C::hex(0x22304AEE), C::hex(0x0E1420F0)));
                 p.frame(0, 0, 480, 88, 16, 2, kEdge.withAlpha(0.55f));
               }});
  const C helmets[2] = {kAccent, kWarm};
  for (int i = 0; i < 2; ++i)
    t.push_back({"textures/gui/elements/player_picture" + std::to_string(i + 1) + ".dds", 88, 88,
                 [c = helmets[i]](G& g) {
                   Painter p{g, 1.0f};
                   p.rect(2, 2, 86, 86, 14, p.vertical(2, 86, C::hex(0x2A3A58FF), C::hex(0x121A2AFF)));
                   p.frame(2, 2, 86, 86, 14, 3, c);
                   p.circle(44, 46, 27, p.vertical(19, 73, c.lerp(kWhite, 0.35f), c));
                   p.rect(30, 38, 72, 54, 7, C::hex(0x0C1018F0)); // the visor
                   p.rect(36, 41, 56, 45, 2, kWhite.withAlpha(0.5f));
                 }});
  // The session list's mark of a session that needs a password: a padlock.
  t.push_back({"textures/gui/network/lock.dds", 64, 64, [](G& g) {
                 const C steel = C::hex(0xC9D3E0FF);
                 const C shadow = C::hex(0x05080DC0);
                 const G::Inside shackle = G::both(G::ring(32, 27, 10, 16), [](float, float y) { return y < 30.0f; });
                 const G::Inside legs = [](float x, float y) {
                   return y >= 27.0f && y < 34.0f && ((x >= 16.0f && x < 22.0f) || (x >= 42.0f && x < 48.0f));
                 };
                 g.fill(G::roundRect(9, 31, 57, 61, 8), shadow);
                 g.fill(shackle, G::vertical(11, 30, steel, C::hex(0x7D8A9CFF)));
                 g.fill(legs, C::hex(0x7D8A9CFF));
                 g.fill(G::roundRect(10, 29, 54, 58, 7), G::vertical(29, 58, C::hex(0xFFE08AFF), C::hex(0xD99A1EFF)));
                 g.fill(G::roundRect(12, 31, 52, 35, 2), C::hex(0xFFFFFF50));
                 g.fill(G::circle(32, 41, 5), C::hex(0x2A1C08FF));
                 g.fill(G::polygon({{29, 43}, {35, 43}, {37, 52}, {27, 52}}), C::hex(0x2A1C08FF));
               }});
  // The highscore list (ten rows below the column heads) and its options
  // beside it.
  t.push_back({"textures/gui/elements/superbox_highscore.dds", 860, 760, [](G& g) { superbox(g, kAccent); }});
  t.push_back({"textures/gui/elements/superbox_highscoreoptions.dds", 720, 560, [](G& g) { superbox(g, kWarm); }});
  t.push_back(
      {"textures/gui/elements/superbox_singleplayerJoin.dds", 1100, 480, [](G& g) { superbox(g, kWarm); }});
  // Room for the longest slot description (the German act names); as high
  // as the row's highlight, which lies on it.
  t.push_back({"textures/gui/elements/infofield_long.dds", 1100, 72, [](G& g) { longField(g); }});
  t.push_back({"textures/gui/elements/selection_long.dds", 880, 72, [](G& g) { selectionBar(g); }});
  t.push_back({"textures/gui/elements/ramp_gamma.dds", 256, 32, [](G& g) { gammaRamp(g); }});
  t.push_back({"textures/gui/elements/ramp_volume.dds", 256, 32, [](G& g) { volumeRamp(g); }});

  t.push_back({"textures/gui/help/help_controls_bg.dds", 960, 540, [](G& g) { helpPad(g); }});
  t.push_back({"textures/gui/help/help_controls_keyboard_bg.dds", 960, 540, [](G& g) { helpKeyboard(g); }});
  t.push_back({"textures/gui/help/help_intro_bg.dds", 960, 540, [](G& g) { helpIntro(g); }});
  t.push_back({"textures/gui/help/help_torvalen_bg.dds", 960, 540, [](G& g) { helpTorvalen(g); }});

  t.push_back({"textures/gui/credits/credit_bg.dds", 640, 360, [](G& g) {
                 paintPixels(g, float(g.width) / 1920.0f,
                             [](float x, float y) { return creditsBackdrop(x, y); });
               }});
  // No logo is wider than the outro's credits column (760).
  t.push_back({"textures/gui/credits/logo_torvalen.dds", 760, 220, [](G& g) {
                 wordMark(g, "TORVALEN", "", 200, [](Painter& p) { crystal(p, 100, 110, 190, 0.0f); });
               }});
  t.push_back({"textures/gui/credits/logo_brindlemoor.dds", 600, 180, [](G& g) {
                 wordMark(g, "Brindlemoor", "GAME STUDIO", 170, [](Painter& p) {
                   p.circle(85, 90, 78, C::hex(0x1B2A22FF));
                   p.poly({{15, 120}, {60, 70}, {95, 100}, {130, 60}, {160, 120}}, C::hex(0x6FA86AFF));
                   p.circle(110, 52, 14, kGold);
                   p.ring(85, 90, 74, 80, kEdge);
                 });
               }});
  t.push_back({"textures/gui/credits/logo_halvard.dds", 600, 180, [](G& g) {
                 wordMark(g, "HALVARD", "INTERACTIVE", 170, [](Painter& p) {
                   p.poly({{25, 20}, {145, 20}, {145, 90}, {85, 165}, {25, 90}},
                          p.vertical(20, 165, C::hex(0x3A5BA8FF), C::hex(0x1B2B55FF)));
                   p.poly({{85, 40}, {120, 80}, {85, 130}, {50, 80}}, kGold);
                 });
               }});
  t.push_back({"textures/gui/credits/emblem_riverbed.dds", 240, 240, [](G& g) {
                 emblem(g, C::hex(0x6FA86AFF), [](Painter& p, float c) {
                   p.circle(c + 30, c - 30, 28, kGold);
                   for (int i = 0; i < 3; ++i) {
                     const float y = c + 10 + float(i) * 26;
                     Points wave;
                     for (int s = 0; s <= 24; ++s) {
                       const float x = c - 70 + float(s) * 140 / 24;
                       wave.push_back({x, y + 8 * std::sin(float(s) * 0.8f)});
                     }
                     for (int s = 24; s >= 0; --s) {
                       const float x = c - 70 + float(s) * 140 / 24;
                       wave.push_back({x, y + 10 + 8 * std::sin(float(s) * 0.8f)});
                     }
                     p.poly(wave, kAccent);
                   }
                 });
               }});
  t.push_back({"textures/gui/credits/emblem_castle.dds", 240, 240, [](G& g) {
                 emblem(g, kEdge, [](Painter& p, float c) {
                   const C stone = C::hex(0xC8CEDAFF);
                   p.rect(c - 60, c - 10, c + 60, c + 60, 2, stone);
                   p.rect(c - 25, c - 60, c + 25, c + 60, 2, stone);
                   for (float x : {-60.0f, -36.0f, 36.0f, 60.0f - 12})
                     p.rect(c + x, c - 26, c + x + 12, c - 10, 1, stone);
                   for (float x : {-25.0f, -6.0f, 13.0f})
                     p.rect(c + x, c - 76, c + x + 12, c - 60, 1, stone);
                   p.rect(c - 12, c + 25, c + 12, c + 60, 12, C::hex(0x1B2233FF));
                   p.poly({{c + 25, c - 76}, {c + 25, c - 100}, {c + 60, c - 90}, {c + 25, c - 82}}, kWarm);
                 });
               }});
  t.push_back({"textures/gui/credits/emblem_underground.dds", 240, 240, [](G& g) {
                 emblem(g, C::hex(0x9A7B5AFF), [](Painter& p, float c) {
                   p.rect(c - 70, c - 20, c + 70, c + 70, 60, C::hex(0x5A4634FF));
                   p.rect(c - 40, c + 5, c + 40, c + 70, 40, C::hex(0x0B0A0EFF));
                   crystal(p, c - 12, c + 42, 46, 0.6f);
                   crystal(p, c + 16, c + 48, 32, 0.4f);
                 });
               }});
  t.push_back({"textures/gui/credits/emblem_torvalen.dds", 240, 240,
               [](G& g) { emblem(g, kCrystal, [](Painter& p, float c) { crystal(p, c, c, 150, 0.8f); }); }});

  t.push_back({"textures/slides/slide00.dds", 960, 540, [](G& g) {
                 Painter p{g, float(g.width) / 1920.0f};
                 paintPixels(g, p.k, [](float x, float y) { return slideRiver(x, y); });
                 p.poly({{0, 760}, {300, 700}, {620, 730}, {760, 1080}, {0, 1080}}, C::hex(0x1E2A14FF));
                 buggy(p, 330, 690, 1.3f, C::hex(0x2EC4E6FF));
               }});
  t.push_back(
      {"textures/slides/slide01.dds", 960, 540, [](G& g) {
         Painter p{g, float(g.width) / 1920.0f};
         paintPixels(g, p.k, [](float x, float y) { return slideCastle(x, y); });
         const C wall = C::hex(0x141827FF), lit = C::hex(0xFFD37AFF);
         p.rect(760, 420, 1160, 620, 4, wall);
         for (float x : {740.0f, 900.0f, 1100.0f})
           p.rect(x, 330, x + 80, 620, 4, wall);
         for (float x : {740.0f, 900.0f, 1100.0f})
           p.poly({{x - 10, 330}, {x + 40, 250}, {x + 90, 330}}, wall);
         for (float x : {790.0f, 960.0f, 1010.0f, 1120.0f})
           p.rect(x, 470, x + 16, 500, 6, lit);
         const struct {
           float x, y, r;
           C c;
         } bursts[] = {{600, 250, 120, kGold}, {1300, 200, 150, kAccent}, {980, 120, 90, C::hex(0xFF6FA0FF)}};
         for (const auto& b : bursts)
           for (int i = 0; i < 24; ++i) {
             const float a = float(i) * kPi / 12.0f;
             p.line(b.x + std::cos(a) * b.r * 0.35f, b.y + std::sin(a) * b.r * 0.35f, b.x + std::cos(a) * b.r,
                    b.y + std::sin(a) * b.r, 5, b.c.withAlpha(0.85f));
           }
       }});
  t.push_back({"textures/slides/slide02.dds", 960, 540, [](G& g) {
                 Painter p{g, float(g.width) / 1920.0f};
                 paintPixels(g, p.k, [](float x, float y) { return slideCave(x, y); });
                 p.poly({{0, 880}, {700, 740}, {1220, 740}, {1920, 880}, {1920, 1080}, {0, 1080}},
                        C::hex(0x120F16FF));
                 const float crystals[][3] = {{180, 860, 220},  {330, 900, 150}, {1650, 850, 240},
                                              {1500, 910, 140}, {90, 300, 160},  {1800, 260, 180}};
                 for (const auto& c : crystals)
                   crystal(p, c[0], c[1], c[2], 0.7f);
                 buggy(p, 960, 760, 0.7f, C::hex(0x10141CFF));
               }});
  t.push_back({"textures/slides/slide03.dds", 960, 540, [](G& g) {
                 Painter p{g, float(g.width) / 1920.0f};
                 paintPixels(g, p.k, [](float x, float y) { return slideRoad(x, y); });
                 p.circle(960, 700, 70, kWarm.withAlpha(0.3f));
                 // The buggy far down the road, seen from behind: its body,
                 // wheels and two tail lights.
                 p.rect(918, 770, 1002, 806, 10, C::hex(0x10141CFF));
                 p.rect(934, 748, 986, 774, 8, C::hex(0x1B2230FF));
                 p.rect(906, 792, 926, 822, 6, C::hex(0x050608FF));
                 p.rect(994, 792, 1014, 822, 6, C::hex(0x050608FF));
                 for (float x : {928.0f, 992.0f}) {
                   p.circle(x, 784, 14, C::hex(0xFF3B30FF).withAlpha(0.25f));
                   p.circle(x, 784, 6, C::hex(0xFF5A4AFF));
                 }
               }});
  return t;
}
