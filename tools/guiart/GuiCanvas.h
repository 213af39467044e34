#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A small RGBA painter for the GUI's textures: shapes are drawn with 4 x 4
// supersampling and blended over what is there.
struct GuiColor {
  float r = 0, g = 0, b = 0, a = 0;
  static GuiColor hex(std::uint32_t rgba);
  GuiColor lerp(const GuiColor& o, float t) const;
  GuiColor withAlpha(float alpha) const { return {r, g, b, a * alpha}; }
};

class GuiCanvas {
public:
  GuiCanvas(int w, int h);

  int width, height;
  std::vector<GuiColor> pixels;

  // Coverage test of a point (in pixels, y down) and the colour there.
  using Inside = std::function<bool(float x, float y)>;
  using Paint = std::function<GuiColor(float x, float y)>;
  void fill(const Inside& inside, const Paint& paint);
  void fill(const Inside& inside, GuiColor c) {
    fill(inside, [c](float, float) { return c; });
  }
  // The same, looking only at the pixels of the box x0..x1, y0..y1 (a shape
  // known to lie inside it draws faster on a large canvas).
  void fillWithin(float x0, float y0, float x1, float y1, const Inside& inside, const Paint& paint);
  void fillWithin(float x0, float y0, float x1, float y1, const Inside& inside, GuiColor c) {
    fillWithin(x0, y0, x1, y1, inside, [c](float, float) { return c; });
  }

  // Shape tests.
  static Inside roundRect(float x0, float y0, float x1, float y1, float r);
  static Inside circle(float cx, float cy, float r);
  static Inside ring(float cx, float cy, float r0, float r1);
  static Inside polygon(std::vector<std::pair<float, float>> points);
  static Inside both(Inside a, Inside b);
  static Inside without(Inside a, Inside b);
  // A vertical gradient between two colours over y0..y1.
  static Paint vertical(float y0, float y1, GuiColor top, GuiColor bottom);
  static Paint horizontal(float x0, float x1, GuiColor left, GuiColor right);

  // Uncompressed 32-bit .dds bytes.
  std::vector<std::uint8_t> encode() const;
  // Writes them as `name` (a relative path) below `folder`, making the
  // folders on the way; whether it could (if not, it says so on stderr).
  bool write(const std::string& folder, const std::string& name) const;
};
