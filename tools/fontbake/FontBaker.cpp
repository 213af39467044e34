/*
 * Bakes a bitmap font. FreeType renders each requested character, and its coverage bitmap and
 * metrics are copied into a Glyph. Glyphs are sorted tallest first and shelf-packed, the page size
 * doubling from 64 x 64 until everything fits on one page or 2048 x 2048 is reached. Pages are
 * then filled white with coverage in alpha, a BMFont text description with kerning for ASCII pairs
 * is built, and each page's DDS is written before the .fnt. Every failure returns false and sets a
 * message.
 */
#include "FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/io/VDiskFileOutStream.h"
#include "engine/render/VDdsImage.h"

namespace {
// The page side at which growth stops and extra pages are used instead.
constexpr int kMaxPage = 2048;
// Gap in pixels kept between glyphs and between glyphs and the page edges.
constexpr int kPadding = 2;

struct Glyph {
  int id = 0;
  int width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  // Row-major, one byte per pixel, copied from FreeType's rendered bitmap.
  std::vector<std::uint8_t> coverage; // width * height
  // Set by pack: the page index and the top-left pixel of the glyph's cell.
  int page = 0, x = 0, y = 0;
};

// Inclusive of both ends.
void addRange(std::vector<int>& out, int first, int last) {
  for (int c = first; c <= last; ++c)
    out.push_back(c);
}

// Shelf packing onto pages of width x height; false when a glyph does not
// fit on an empty page. Returns the number of pages.
bool pack(std::vector<Glyph*>& glyphs, int width, int height, int& pages) {
  pages = 0;
  int x = kPadding, y = kPadding, shelf = 0;
  bool pageOpen = false;
  for (Glyph* g : glyphs) {
    // A glyph plus padding on both sides wider or taller than a page can never fit, so the whole
    // packing is refused.
    if (g->width + 2 * kPadding > width || g->height + 2 * kPadding > height)
      return false;
    // The first glyph opens page 1. With no glyphs pages stays 0 until it is raised to 1 below.
    if (!pageOpen) {
      pageOpen = true;
      ++pages;
    }
    // Start a new shelf when the glyph would cross the right edge. Example with width 64: 20-pixel
    // glyphs go at x 2, 24 and 46; the next would end at 46+20+2 = 68 > 64, so it moves to x 2 one
    // shelf lower.
    if (x + g->width + kPadding > width) {
      x = kPadding;
      // The new shelf starts below the tallest glyph of the old one. With tallest-first input,
      // that is the shelf's first glyph.
      y += shelf + kPadding;
      shelf = 0;
    }
    // When even a fresh shelf would cross the bottom edge, the glyph starts a new page at the
    // top-left corner.
    if (y + g->height + kPadding > height) {
      ++pages;
      x = y = kPadding;
      shelf = 0;
    }
    g->page = pages - 1;
    g->x = x;
    g->y = y;
    x += g->width + kPadding;
    shelf = std::max(shelf, g->height);
  }
  if (pages == 0)
    pages = 1;
  return true;
}

bool writeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  std::unique_ptr<VDiskFileOutStream> out = VDiskFileOutStream::create(path.c_str());
  if (!out || out->Write(data, size) != size || !out->Close()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

bool FontBaker::charset(const std::string& name, std::vector<int>& codePoints) {
  codePoints.clear();
  if (name != "standard" && name != "extended")
    return false;
  addRange(codePoints, 0x20, 0x7E);
  addRange(codePoints, 0xA0, 0xFF);
  for (int c : {0x152, 0x153, 0x160, 0x161, 0x178, 0x17D, 0x17E, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A,
                0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC, 0x2122})
    codePoints.push_back(c);
  if (name == "extended") {
    addRange(codePoints, 0x100, 0x17F);
    addRange(codePoints, 0x400, 0x45F);
    codePoints.push_back(0x490);
    codePoints.push_back(0x491);
  }
  std::sort(codePoints.begin(), codePoints.end());
  codePoints.erase(std::unique(codePoints.begin(), codePoints.end()), codePoints.end());
  return true;
}

bool FontBaker::bake(const std::string& fontFile, int pixelSize, const std::vector<int>& codePoints,
                     const std::string& outBase, std::string& error) {
  FT_Library library = nullptr;
  // Each early return after this point frees FreeType through the guards below, which release the
  // face before the library.
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType does not start";
    return false;
  }
  std::unique_ptr<FT_LibraryRec_, void (*)(FT_Library)> libraryGuard(
      library, [](FT_Library l) { FT_Done_FreeType(l); });
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
    error = "cannot read the font " + fontFile;
    return false;
  }
  std::unique_ptr<FT_FaceRec_, void (*)(FT_Face)> faceGuard(face, [](FT_Face f) { FT_Done_Face(f); });
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
    error = "the font has no size " + std::to_string(pixelSize);
    return false;
  }
  // Metrics are 26.6 fixed point. The shift truncates the ascender, while the +32 rounds the line
  // height: a height of 1630 (25.47 px) gives (1630+32)>>6 = 25.
  int ascender = int(face->size->metrics.ascender >> 6);
  int lineHeight = int((face->size->metrics.height + 32) >> 6);

  std::vector<Glyph> glyphs;
  for (int cp : codePoints) {
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    // Characters the font lacks are skipped, so the .fnt may list fewer characters than were asked
    // for.
    if (index == 0)
      continue; // not in this font
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
      error = "glyph " + std::to_string(cp) + " does not render";
      return false;
    }
    FT_GlyphSlot slot = face->glyph;
    Glyph g;
    g.id = cp;
    g.width = int(slot->bitmap.width);
    g.height = int(slot->bitmap.rows);
    g.xoffset = slot->bitmap_left;
    // BMFont offsets count down from the line's top, so the bitmap top (measured up from the
    // baseline) is subtracted from the ascender.
    g.yoffset = ascender - slot->bitmap_top;
    g.xadvance = int((slot->advance.x + 32) >> 6);
    g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
    for (int row = 0; row < g.height; ++row) {
      // Rows are pitch bytes apart, which may be more than the width, so the copy goes row by row.
      const unsigned char* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
      std::copy(src, src + g.width, g.coverage.begin() + std::ptrdiff_t(row * g.width));
    }
    glyphs.push_back(std::move(g));
  }
  if (glyphs.empty()) {
    error = "the font has none of the characters";
    return false;
  }

  // Tallest first packs tightly; ties keep the character order.
  std::vector<Glyph*> order;
  // The pointers stay valid because glyphs is not resized after this.
  for (Glyph& g : glyphs)
    order.push_back(&g);
  std::stable_sort(order.begin(), order.end(),
                   [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
  int width = 64, height = 64, pages = 0;
  while (true) {
    // Stops at the first size that holds everything on one page. Growth alternates sides: 64x64,
    // 128x64, 128x128, 256x128, and so on.
    if (pack(order, width, height, pages) && pages == 1)
      break;
    if (width == kMaxPage && height == kMaxPage) {
      // At the largest size, pack runs again to tell a glyph larger than a page (false) from a
      // result that merely needs several pages.
      if (!pack(order, width, height, pages)) {
        error = "a glyph is larger than a page";
        return false;
      }
      break;
    }
    if (width <= height)
      width *= 2;
    else
      height *= 2;
  }

  std::vector<VDdsImage> images(static_cast<std::size_t>(pages));
  for (VDdsImage& image : images) {
    image.width = width;
    image.height = height;
    // Every pixel starts as white with alpha 0; only the glyph cells get alpha from their coverage
    // below.
    image.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
      image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
  }
  for (const Glyph& g : glyphs) {
    VDdsImage& image = images[std::size_t(g.page)];
    for (int row = 0; row < g.height; ++row) {
      for (int col = 0; col < g.width; ++col)
        image.rgba[(std::size_t(g.y + row) * std::size_t(width) + std::size_t(g.x + col)) * 4 + 3] =
            g.coverage[std::size_t(row * g.width + col)];
    }
  }

  std::string fnt;
  char line[256];
  // A face may have no family name, so an empty string is written instead of a null pointer.
  std::snprintf(line, sizeof(line), "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1\n",
                face->family_name ? face->family_name : "", pixelSize);
  fnt += line;
  std::snprintf(line, sizeof(line), "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=0\n",
                lineHeight, ascender, width, height, pages);
  fnt += line;
  for (int p = 0; p < pages; ++p) {
    // Only the base name is written, so the page files are found beside the .fnt wherever it is
    // moved.
    std::snprintf(line, sizeof(line), "page id=%d file=\"%s_%d.dds\"\n", p, baseName(outBase).c_str(), p);
    fnt += line;
  }
  std::snprintf(line, sizeof(line), "chars count=%zu\n", glyphs.size());
  fnt += line;
  for (const Glyph& g : glyphs) {
    std::snprintf(
        line, sizeof(line),
        "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d chnl=15\n", g.id,
        g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page);
    fnt += line;
  }
  // Kerning between the printable ASCII characters (the font's kern table).
  std::string kerning;
  int kerningCount = 0;
  if (FT_HAS_KERNING(face)) {
    for (const Glyph& a : glyphs) {
      for (const Glyph& b : glyphs) {
        // Only pairs with both codes at or below 0x7E are looked up, which keeps the quadratic
        // loop small.
        if (a.id > 0x7E || b.id > 0x7E)
          continue;
        FT_Vector k;
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(a.id)),
                           FT_Get_Char_Index(face, FT_ULong(b.id)), FT_KERNING_DEFAULT, &k) == 0 &&
            (k.x >> 6) != 0) {
          std::snprintf(line, sizeof(line), "kerning first=%d second=%d amount=%d\n", a.id, b.id,
                        int(k.x >> 6));
          kerning += line;
          ++kerningCount;
        }
      }
    }
  }
  // The count must precede the pairs, so the pairs were gathered in a separate string first.
  std::snprintf(line, sizeof(line), "kernings count=%d\n", kerningCount);
  fnt += line;
  fnt += kerning;

  // The pages are written before the .fnt.
  for (int p = 0; p < pages; ++p) {
    std::vector<std::uint8_t> bytes = images[std::size_t(p)].encode();
    if (!writeFile(outBase + "_" + std::to_string(p) + ".dds", bytes.data(), bytes.size(), error))
      return false;
  }
  return writeFile(outBase + ".fnt", fnt.data(), fnt.size(), error);
}
