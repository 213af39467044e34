/*
 * Renders text with FreeType into an 8-bit coverage mask and wraps it as a GuiCanvas::Inside
 * shape. setFont must succeed before label draws anything, because every label renders through the
 * single face held in gFace. Glyphs are rendered kOversample times taller than asked. label then
 * maps canvas points back into the mask with a scale, so the canvas's own supersampling smooths
 * the edges.
 */
#include "GuiText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Glyphs are drawn this many times larger than asked and sampled down by
// the canvas's own supersampling.
constexpr int kOversample = 4;

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face is released before the library that created it.
  ~Face() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }
};
// Stays null until a setFont call succeeds; every label call reads it.
std::unique_ptr<Face> gFace;

struct Mask {
  int width = 0, height = 0;
  // One coverage byte per pixel, in rows of width bytes.
  std::vector<std::uint8_t> alpha;
};

// The text's coverage at `pixels` line height, tight around its ink.
Mask render(const std::string& text, int pixels) {
  Mask mask;
  // An empty mask (width 0) tells label to return a shape that covers nothing.
  if (!gFace || FT_Set_Pixel_Sizes(gFace->face, 0, FT_UInt(pixels)) != 0)
    return mask;
  FT_Face face = gFace->face;
  // FreeType metrics are 26.6 fixed point, so shifting by 6 gives whole pixels. Subtracting
  // bitmap_top from the ascender puts every glyph on one baseline.
  const int ascender = int(face->size->metrics.ascender >> 6);
  const int descender = int(face->size->metrics.descender >> 6);
  struct Placed {
    int x, y;
    int w, h, pitch;
    std::vector<std::uint8_t> bits;
  };
  std::vector<Placed> placed;
  // These sentinel bounds are widened only by glyphs that have ink.
  int pen = 0, minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
  // Each byte is looked up as its own character code; reading it as unsigned char keeps bytes of
  // 128 and above non-negative.
  for (unsigned char c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
      continue;
    const FT_GlyphSlot g = face->glyph;
    Placed p{pen + g->bitmap_left, ascender - g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows),
             g->bitmap.pitch, {}};
    // Blank glyphs such as a space still move the pen but store no bitmap.
    if (p.w > 0 && p.h > 0 && p.pitch > 0) {
      p.bits.assign(g->bitmap.buffer, g->bitmap.buffer + std::size_t(p.pitch) * std::size_t(p.h));
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x + p.w);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y + p.h);
      placed.push_back(std::move(p));
    }
    pen += int(g->advance.x >> 6);
  }
  (void)descender;
  if (placed.empty())
    return mask;
  // The mask is tight around the ink: ink from x 3 to 41 gives a width of 38.
  mask.width = maxX - minX;
  mask.height = maxY - minY;
  mask.alpha.assign(std::size_t(mask.width) * std::size_t(mask.height), 0);
  for (const Placed& p : placed)
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        std::uint8_t& dst =
            mask.alpha[std::size_t(p.y - minY + y) * std::size_t(mask.width) + std::size_t(p.x - minX + x)];
        // Where glyphs overlap, the larger coverage is kept rather than a sum, which could pass
        // 255.
        dst = std::max(dst, p.bits[std::size_t(y) * std::size_t(p.pitch) + std::size_t(x)]);
      }
  return mask;
}
} // namespace

bool GuiText::setFont(const std::string& file) {
  // The old face is dropped first, so a failed load leaves no font at all.
  gFace.reset();
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0 || FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0) {
    std::fprintf(stderr, "torvalen-guiart: cannot load the label font %s; labels stay empty\n", file.c_str());
    return false;
  }
  gFace = std::move(face);
  return true;
}

GuiCanvas::Inside GuiText::label(const std::string& text, float cx, float cy, float pixelHeight, float maxWidth) {
  // The target height is rounded: 24 pixels with an oversample of 4 asks FreeType for 96.
  auto mask = std::make_shared<Mask>(render(text, int(pixelHeight * float(kOversample) + 0.5f)));
  if (mask->width == 0)
    return [](float, float) { return false; };
  // Canvas pixels per mask pixel; long labels shrink to the width.
  float scale = 1.0f / float(kOversample);
  // A mask 400 wide at scale 0.25 spans 100 canvas pixels; with maxWidth 80 the scale becomes 0.2.
  if (float(mask->width) * scale > maxWidth)
    scale = maxWidth / float(mask->width);
  const float x0 = cx - 0.5f * float(mask->width) * scale;
  const float y0 = cy - 0.5f * float(mask->height) * scale;
  return [mask, x0, y0, scale](float x, float y) {
    const int mx = int((x - x0) / scale), my = int((y - y0) / scale);
    // x < x0 is checked separately because int() truncates toward zero, which would map points
    // just left of x0 into column 0.
    if (x < x0 || y < y0 || mx >= mask->width || my >= mask->height)
      return false;
    // The threshold makes each sample either in or out; the 16 samples per pixel supply the
    // antialiasing.
    return mask->alpha[std::size_t(my) * std::size_t(mask->width) + std::size_t(mx)] >= 128;
  };
}
