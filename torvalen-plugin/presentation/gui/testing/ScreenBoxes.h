#pragma once
// Where the 2D drawing of a frame stands on the screen, measured as the
// player sees it, for the tests of the menus' and the HUD's layout: quads by
// their bounds or by the texels of their pictures that show, texts by their
// glyphs as the font draws them, all in layout pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/VDrawCommand.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisFont_cl.h"
#include "presentation/gui/VantelScreenManager.h"

namespace screenboxes {

// A screen rectangle in layout pixels (1920 x 1080, below the letterbox
// bar).
struct Box {
  float left = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest(), bottom = std::numeric_limits<float>::lowest();
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(const Box& b) const {
    return b.left >= left - 0.5f && b.right <= right + 0.5f && b.top >= top - 0.5f &&
           b.bottom <= bottom + 0.5f;
  }
  bool overlaps(const Box& b) const {
    return b.left < right && b.right > left && b.top < bottom && b.bottom > top;
  }
  bool holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  float area() const { return (right - left) * (bottom - top); }
  float middleX() const { return (left + right) * 0.5f; }
  void add(float x, float y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
}

inline float layoutX(float screen) {
  return screen / VantelScreenManager::sXResolutionFactor;
}
inline float layoutY(float screen) {
  return (screen - VantelScreenManager::sYOffset) / VantelScreenManager::sYResolutionFactor;
}

// The layout rectangle of a screen rectangle.
inline Box layoutBox(float x0, float y0, float x1, float y1) {
  Box b;
  b.add(layoutX(x0), layoutY(y0));
  b.add(layoutX(x1), layoutY(y1));
  return b;
}

// A quad of the frame in layout pixels (inside its clipping).
inline Box quadBox(const VDrawCommand& c) {
  const VRectanglef r = c.getQuadBounds();
  Box b;
  b.add(layoutX(r.m_vMin.x), layoutY(r.m_vMin.y));
  b.add(layoutX(r.m_vMax.x), layoutY(r.m_vMax.y));
  return b;
}

// How a quad's picture lies on the screen: its screen rectangle, the
// texture rectangle it shows and the texels of that rectangle that are not
// wholly clear (a picture's clear rim stands nowhere; its border does).
// `known` is false for a quad drawn turned or without pixels to look at.
struct QuadPicture {
  bool known = false;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0; // screen
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0; // texture coordinates at those edges
  int w = 0, h = 0;                     // the texture's size
  // The texels that show, first and last column and row (right < left:
  // none).
  int left = 0, right = -1, top = 0, bottom = -1;
  // Inside the border: the first and last column and row of the fill.
  int innerLeft = 0, innerRight = -1, innerTop = 0, innerBottom = -1;
};

// Two texels of a picture differ in colour (or opacity) by more than a
// gradient or a blended edge would.
inline bool texelsDiffer(const std::uint8_t* a, const std::uint8_t* b) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(int(a[k]) - int(b[k])) > 8)
      return true;
  return false;
}

// The width of a picture's border at one edge, in texels: along one row or
// column from the first texel that shows (`from`, stepping by `step`
// texels in `pixels`) towards the middle, what comes before the fill. The
// fill starts at the first texel from which 8 texels in a row each match
// the one before them; a picture whose texels settle nowhere within 48 of
// its edge (a picture, not a box) has no border there, nor has one whose
// fill reaches the edge.
inline int borderWidth(const std::vector<std::uint8_t>& pixels, std::size_t from, std::ptrdiff_t step,
                       int length) {
  constexpr int kSettled = 8, kFarthest = 48;
  auto texel = [&](int i) { return &pixels[(std::ptrdiff_t(from) + step * i) * 4]; };
  for (int start = 0; start <= kFarthest && start + kSettled <= length; ++start) {
    int same = 1;
    while (same < kSettled && !texelsDiffer(texel(start + same - 1), texel(start + same)))
      ++same;
    if (same == kSettled)
      return start;
  }
  return 0;
}

inline QuadPicture quadPicture(const VDrawCommand& c) {
  QuadPicture q;
  const VTextureObject* texture = c.texture.GetPtr();
  if (!texture || c.vertices.empty())
    return q;
  const int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
  const std::vector<std::uint8_t>& pixels = texture->getPixels();
  if (w <= 0 || h <= 0 || pixels.size() < std::size_t(w) * std::size_t(h) * 4)
    return q;
  // The screen rectangle and its texture coordinates at the left, right,
  // top and bottom edges.
  float x0 = c.vertices[0].screenPos.x, x1 = x0, y0 = c.vertices[0].screenPos.y, y1 = y0;
  for (const VOverlayVertex& v : c.vertices) {
    x0 = std::min(x0, v.screenPos.x);
    x1 = std::max(x1, v.screenPos.x);
    y0 = std::min(y0, v.screenPos.y);
    y1 = std::max(y1, v.screenPos.y);
  }
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  for (const VOverlayVertex& v : c.vertices) {
    const bool left = v.screenPos.x == x0, right = v.screenPos.x == x1;
    const bool top = v.screenPos.y == y0, bottom = v.screenPos.y == y1;
    if ((!left && !right) || (!top && !bottom))
      return q;
    (left ? u0 : u1) = v.texCoord.x;
    (top ? v0 : v1) = v.texCoord.y;
  }
  if (x1 <= x0 || y1 <= y0)
    return q;
  // The texels under the quad, and which of them show.
  const int i0 = std::clamp(int(std::floor(std::min(u0, u1) * float(w) + 0.01f)), 0, w);
  const int i1 = std::clamp(int(std::ceil(std::max(u0, u1) * float(w) - 0.01f)), 0, w);
  const int j0 = std::clamp(int(std::floor(std::min(v0, v1) * float(h) + 0.01f)), 0, h);
  const int j1 = std::clamp(int(std::ceil(std::max(v0, v1) * float(h) - 0.01f)), 0, h);
  // (Looked up once for each picture and rectangle.)
  static std::map<std::tuple<std::string, int, int, int, int>, std::array<int, 8>> known;
  const auto key = std::make_tuple(std::string(texture->GetFilename()), i0, i1, j0, j1);
  auto found = known.find(key);
  if (found == known.end()) {
    std::array<int, 8> shows = {i1, i0 - 1, j1, j0 - 1, 0, -1, 0, -1};
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i)
        if (pixels[(std::size_t(j) * std::size_t(w) + std::size_t(i)) * 4 + 3] > 0) {
          shows[0] = std::min(shows[0], i);
          shows[1] = std::max(shows[1], i);
          shows[2] = std::min(shows[2], j);
          shows[3] = std::max(shows[3], j);
        }
    const auto [l, r, t, b] = std::array<int, 4>{shows[0], shows[1], shows[2], shows[3]};
    if (r >= l && b >= t) {
      // The border across the middle row and down the middle column.
      const std::size_t midRow = std::size_t((t + b) / 2) * std::size_t(w);
      const std::size_t midColumn = std::size_t((l + r) / 2);
      const int across = r - l + 1, down = b - t + 1;
      shows[4] = l + borderWidth(pixels, midRow + std::size_t(l), 1, across);
      shows[5] = r - borderWidth(pixels, midRow + std::size_t(r), -1, across);
      shows[6] = t + borderWidth(pixels, std::size_t(t) * std::size_t(w) + midColumn, w, down);
      shows[7] = b - borderWidth(pixels, std::size_t(b) * std::size_t(w) + midColumn, -w, down);
    }
    found = known.emplace(key, shows).first;
  }
  q.known = true;
  q.x0 = x0, q.x1 = x1, q.y0 = y0, q.y1 = y1;
  q.u0 = u0, q.u1 = u1, q.v0 = v0, q.v1 = v1;
  q.w = w, q.h = h;
  std::tie(q.left, q.right, q.top, q.bottom) =
      std::tuple{found->second[0], found->second[1], found->second[2], found->second[3]};
  std::tie(q.innerLeft, q.innerRight, q.innerTop, q.innerBottom) =
      std::tuple{found->second[4], found->second[5], found->second[6], found->second[7]};
  return q;
}

// The layout rectangle of the texel columns left..right and rows
// top..bottom of a quad's picture (inside its clipping).
inline Box texelBox(const VDrawCommand& c, const QuadPicture& q, int left, int right, int top, int bottom) {
  if (right < left || bottom < top)
    return Box{};
  // Back to the screen: texel column i covers u from i / w to (i + 1) / w.
  auto screenX = [&](float u) { return q.x0 + (u - q.u0) / (q.u1 - q.u0) * (q.x1 - q.x0); };
  auto screenY = [&](float v) { return q.y0 + (v - q.v0) / (q.v1 - q.v0) * (q.y1 - q.y0); };
  Box b;
  for (float u : {float(left) / float(q.w), float(right + 1) / float(q.w)})
    for (float v : {float(top) / float(q.h), float(bottom + 1) / float(q.h)}) {
      float x = screenX(u), y = screenY(v);
      if (c.clipped) {
        x = std::clamp(x, c.clip.m_vMin.x, c.clip.m_vMax.x);
        y = std::clamp(y, c.clip.m_vMin.y, c.clip.m_vMax.y);
      }
      b.add(layoutX(x), layoutY(y));
    }
  return b;
}

// The part of a quad's picture that shows, in layout pixels (inside its
// clipping): the texels of its texture rectangle that are not wholly
// clear. A quad drawn turned, or without pixels to look at, shows whole.
inline Box drawnBox(const VDrawCommand& c) {
  const QuadPicture q = quadPicture(c);
  if (!q.known)
    return quadBox(c);
  return texelBox(c, q, q.left, q.right, q.top, q.bottom);
}

// What lies inside the border of a quad's picture (a box's or a plate's
// rim, and its shadow), in layout pixels: the room its texts have. The
// border is found from the picture's texels, across its middle row and
// down its middle column; a picture without one is its drawn box.
inline Box innerBox(const VDrawCommand& c) {
  const QuadPicture q = quadPicture(c);
  if (!q.known)
    return quadBox(c);
  return texelBox(c, q, q.innerLeft, q.innerRight, q.innerTop, q.innerBottom);
}

// The glyphs of a text command as the font draws them, in layout pixels
// (inside its clipping, unless `whole`); empty for a text that draws
// nothing there.
inline Box inkBox(const VDrawCommand& c, bool whole = false) {
  std::vector<VisFont_cl::GlyphBatch> batches;
  c.font->buildGlyphs(c.text, c.pos, c.scale, c.color, batches);
  Box b;
  for (const VisFont_cl::GlyphBatch& batch : batches)
    for (const VOverlayVertex& v : batch.vertices) {
      float x = v.screenPos.x, y = v.screenPos.y;
      if (c.clipped && !whole) {
        x = std::clamp(x, c.clip.m_vMin.x, c.clip.m_vMax.x);
        y = std::clamp(y, c.clip.m_vMin.y, c.clip.m_vMax.y);
      }
      b.add(layoutX(x), layoutY(y));
    }
  return b;
}

} // namespace screenboxes
