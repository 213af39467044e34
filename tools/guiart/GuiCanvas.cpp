/*
 * Rasterises shapes onto a grid of straight-alpha float RGBA pixels and turns the grid into
 * uncompressed DDS bytes. A shape is an Inside test of a point, built from the shape factories and
 * combined with both and without. A Paint gives the colour at a point; the gradient factories
 * build them. fillWithin samples the Inside test 16 times per pixel, takes the Paint at the pixel
 * centre and blends it over what is already there. encode quantises the pixels to bytes through
 * VDdsImage, and write stores those bytes in a file.
 */
#include "GuiCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/render/VDdsImage.h"

GuiColor GuiColor::hex(std::uint32_t rgba) {
  // The top byte is red and the bottom byte is alpha, so 0x80000000 gives r about 0.502 and g, b
  // and a of 0.
  return {float((rgba >> 24) & 255) / 255.0f, float((rgba >> 16) & 255) / 255.0f,
          float((rgba >> 8) & 255) / 255.0f, float(rgba & 255) / 255.0f};
}

GuiColor GuiColor::lerp(const GuiColor& o, float t) const {
  // Because t is clamped, points beyond a gradient's span keep its end colour instead of
  // extrapolating.
  t = std::clamp(t, 0.0f, 1.0f);
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// Every pixel starts as all-zero GuiColor, which is transparent black.
GuiCanvas::GuiCanvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h)) {}

void GuiCanvas::fill(const Inside& inside, const Paint& paint) {
  fillWithin(0.0f, 0.0f, float(width), float(height), inside, paint);
}

void GuiCanvas::fillWithin(float bx0, float by0, float bx1, float by1, const Inside& inside,
                           const Paint& paint) {
  // Floor and ceil widen the box to whole pixels, and the result is clipped to the canvas: an x
  // span of -1.5..10.2 visits columns 0 to 10.
  const int xs = std::max(0, int(std::floor(bx0))), xe = std::min(width, int(std::ceil(bx1)));
  const int ys = std::max(0, int(std::floor(by0))), ye = std::min(height, int(std::ceil(by1)));
  for (int y = ys; y < ye; ++y) {
    for (int x = xs; x < xe; ++x) {
      int hits = 0;
      // The 16 sample points sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
      if (!hits)
        continue;
      GuiColor src = paint(float(x) + 0.5f, float(y) + 0.5f);
      // Coverage scales the source alpha: 12 hits of an opaque colour give a = 0.75.
      const float a = src.a * float(hits) / 16.0f;
      GuiColor& dst = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      // This is the over operator on non-premultiplied colour. Source 0.5 over destination 0.5
      // gives outA = 0.5 + 0.5 * 0.5 = 0.75, and the channels below divide by it.
      const float outA = a + dst.a * (1.0f - a);
      // outA is zero only when both alphas are zero; skipping then avoids dividing by zero.
      if (outA <= 0.0f)
        continue;
      dst.r = (src.r * a + dst.r * dst.a * (1.0f - a)) / outA;
      dst.g = (src.g * a + dst.g * dst.a * (1.0f - a)) / outA;
      dst.b = (src.b * a + dst.b * dst.a * (1.0f - a)) / outA;
      dst.a = outA;
    }
  }
}

GuiCanvas::Inside GuiCanvas::roundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    if (x < x0 || x > x1 || y < y0 || y > y1)
      return false;
    // The point is pulled into the rectangle shrunk by r on each side, and it is inside if it lies
    // within r of that nearest point. This rounds only the corners; r = 0 gives a plain rectangle
    // with inclusive edges.
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

GuiCanvas::Inside GuiCanvas::circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

GuiCanvas::Inside GuiCanvas::ring(float cx, float cy, float r0, float r1) {
  return [=](float x, float y) {
    // Squared distances are compared, so no square root is needed, and both radii are inclusive.
    const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}

GuiCanvas::Inside GuiCanvas::polygon(std::vector<std::pair<float, float>> pts) {
  return [pts](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      // This is the even-odd crossing test: an edge counts when it straddles the horizontal line
      // through y and meets it right of x. The straddle test also ensures yj != yi before
      // dividing.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
        in = !in;
    }
    return in;
  };
}

GuiCanvas::Inside GuiCanvas::both(Inside a, Inside b) {
  return [a, b](float x, float y) { return a(x, y) && b(x, y); };
}

GuiCanvas::Inside GuiCanvas::without(Inside a, Inside b) {
  return [a, b](float x, float y) { return a(x, y) && !b(x, y); };
}

GuiCanvas::Paint GuiCanvas::vertical(float y0, float y1, GuiColor top, GuiColor bottom) {
  // Only y is used. y1 must differ from y0, since the span is a divisor.
  return [=](float, float y) { return top.lerp(bottom, (y - y0) / (y1 - y0)); };
}

GuiCanvas::Paint GuiCanvas::horizontal(float x0, float x1, GuiColor left, GuiColor right) {
  return [=](float x, float) { return left.lerp(right, (x - x0) / (x1 - x0)); };
}

std::vector<std::uint8_t> GuiCanvas::encode() const {
  VDdsImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const GuiColor& c = pixels[i];
    // Each channel is clamped before rounding, so 0.5 becomes lround(127.5) = 128. Colours stay
    // non-premultiplied in the bytes.
    image.rgba[i * 4 + 0] = std::uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
    image.rgba[i * 4 + 1] = std::uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
    image.rgba[i * 4 + 2] = std::uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
    image.rgba[i * 4 + 3] = std::uint8_t(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
  }
  return image.encode();
}

bool GuiCanvas::write(const std::string& folder, const std::string& name) const {
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  std::error_code ec;
  // A failure here is not reported by itself; the stream check below then fails and prints the
  // message.
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::vector<std::uint8_t> bytes = encode();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "torvalen-guiart: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}
