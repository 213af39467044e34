/*
 * Lays out UTF-8 text with a BMFont description. Each code point is decoded, mapped to a glyph
 * (falling back to '?'), kerned against the previous glyph on the line and moved on by its
 * xadvance. The same pen walk feeds three outputs: line widths for GetTextDimension, per-page 2D
 * vertex batches for the overlay renderer, and a single-page 3D mesh buffer. A line feed puts the
 * pen back at the left edge, moves it down one line height and drops the kerning partner.
 */
#include "engine/render/VisFont_cl.h"

#include <algorithm>
#include <cstring>

#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisMeshBuffer_cl.h"

// Removes the font from its manager's name map before deleting it, so the map never keeps a
// pointer to freed memory; a font without a manager skips that step.
void VisFont_cl::DeleteThis() {
  if (m_manager)
    m_manager->forget(this);
  delete this;
}

// Reads one code point and moves p past the bytes it used. A bad lead byte uses up one byte, but a
// bad continuation byte is left in place, so the next call decodes it on its own.
int VisFont_cl::decodeUtf8(const char*& p, const char* end) {
  auto byte = [](const char* q) { return static_cast<unsigned char>(*q); };
  unsigned c = byte(p++);
  if (c < 0x80)
    return int(c);
  // Lead byte ranges: C2–DF take one continuation byte, E0–EF two and F0–F7 three. Bytes 80–C1
  // (stray continuations and overlong two-byte leads) give -1.
  int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || c >= 0xF8)
    return 0xFFFD;
  // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  unsigned cp = c & (0x3Fu >> extra);
  for (int i = 0; i < extra; ++i) {
    if (p >= end || (byte(p) & 0xC0) != 0x80)
      return 0xFFFD;
    cp = (cp << 6) | (byte(p++) & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, values past U+10FFFF and surrogates; for example,
  // E0 80 80 decodes to 0 and becomes U+FFFD.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0xFFFD;
  return int(cp);
}

// Unknown code points fall back to the '?' glyph; the result is null only when the font has
// neither glyph.
const VBMFontGlyph* VisFont_cl::findGlyph(int codePoint) const {
  auto it = m_file.glyphs.find(codePoint);
  if (it == m_file.glyphs.end())
    it = m_file.glyphs.find('?');
  return it == m_file.glyphs.end() ? nullptr : &it->second;
}

// Sums kerning and xadvance in font pixels at scale 1. Glyphs the font lacks add nothing and leave
// the kerning partner unchanged.
float VisFont_cl::measureLine(const char* begin, const char* end) const {
  float width = 0.0f;
  int prev = -1;
  for (const char* p = begin; p < end;) {
    int cp = decodeUtf8(p, end);
    const VBMFontGlyph* g = findGlyph(cp);
    if (!g)
      continue;
    if (prev >= 0) {
      auto k = m_file.kernings.find({prev, g->id});
      if (k != m_file.kernings.end())
        width += float(k->second);
    }
    width += float(g->xadvance);
    prev = g->id;
  }
  return width;
}

bool VisFont_cl::GetTextDimension(const char* text, VRectanglef& dim, int length) const {
  if (!text)
    return false;
  // A non-negative length is capped at the string's own length, so a length past the terminator
  // measures the whole string.
  const char* end = text + (length >= 0 ? std::min<std::size_t>(std::size_t(length), std::strlen(text))
                                        : std::strlen(text));
  float widest = 0.0f;
  int lines = 0;
  // Counts every line including the last, so "a\n" gives two lines and an empty string gives one
  // line of width 0.
  for (const char* lineStart = text;; ++lines) {
    const char* lineEnd = std::find(lineStart, end, '\n');
    widest = std::max(widest, measureLine(lineStart, lineEnd));
    if (lineEnd == end) {
      ++lines;
      break;
    }
    lineStart = lineEnd + 1;
  }
  dim.Set(0.0f, 0.0f, widest, float(lines) * GetFontHeight());
  return true;
}

// The depth parameter is unnamed and unused; nothing is drawn without both a renderer and text.
void VisFont_cl::PrintText(IVRender2DInterface* renderer, const hkvVec2& pos, const char* text,
                           VColorRef color, const VSimpleRenderState_t& state, float scale,
                           const VRectanglef* clip, float) {
  if (renderer && text)
    renderer->drawText(this, pos, text, color, state, scale, clip);
}

// Lines start at pos.x and drop by the font height times scale; kerning, offsets and glyph sizes
// are all multiplied by scale.
void VisFont_cl::buildGlyphs(const std::string& text, const hkvVec2& pos, float scale, VColorRef color,
                             std::vector<GlyphBatch>& batches) const {
  batches.clear();
  float penX = pos.x, penY = pos.y;
  int prev = -1;
  const char* p = text.data();
  const char* end = p + text.size();
  // Texture coordinates are the glyph's pixel rectangle divided by the page size given in the font
  // file.
  float invW = 1.0f / float(m_file.scaleW), invH = 1.0f / float(m_file.scaleH);
  while (p < end) {
    if (*p == '\n') {
      ++p;
      penX = pos.x;
      penY += GetFontHeight() * scale;
      prev = -1;
      continue;
    }
    const VBMFontGlyph* g = findGlyph(decodeUtf8(p, end));
    if (!g)
      continue;
    if (prev >= 0) {
      auto k = m_file.kernings.find({prev, g->id});
      if (k != m_file.kernings.end())
        penX += float(k->second) * scale;
    }
    prev = g->id;
    // Glyphs with no picture, such as a space, only move the pen. Batches appear in the order
    // their page is first used, and each quad adds six vertices.
    if (g->width > 0 && g->height > 0) {
      auto batch = std::find_if(batches.begin(), batches.end(),
                                [&](const GlyphBatch& b) { return b.page == g->page; });
      if (batch == batches.end()) {
        batches.push_back({g->page, {}});
        batch = batches.end() - 1;
      }
      hkvVec2 p0(penX + float(g->xoffset) * scale, penY + float(g->yoffset) * scale);
      hkvVec2 p1(p0.x + float(g->width) * scale, p0.y + float(g->height) * scale);
      hkvVec2 uv0(float(g->x) * invW, float(g->y) * invH);
      hkvVec2 uv1(float(g->x + g->width) * invW, float(g->y + g->height) * invH);
      std::size_t at = batch->vertices.size();
      batch->vertices.resize(at + 6);
      IVRender2DInterface::CreateQuadVertices(p0, p1, uv0, uv1, color, &batch->vertices[at]);
    }
    penX += float(g->xadvance) * scale;
  }
}

// Uses the same picture test as buildGlyphs, but counts only glyphs whose page index lies within
// the loaded pages; line feeds count nothing.
void VisFont_cl::countGlyphQuads(const std::string& text, std::vector<int>& perPage) const {
  perPage.assign(m_pages.size(), 0);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == '\n') {
      ++p;
      continue;
    }
    const VBMFontGlyph* g = findGlyph(decodeUtf8(p, end));
    if (g && g->width > 0 && g->height > 0 && g->page >= 0 && std::size_t(g->page) < perPage.size())
      ++perPage[std::size_t(g->page)];
  }
}

// Walks the text like buildGlyphs at scale 1, but emits a quad for every code point and line feed,
// so character i owns vertices 6i to 6i+5; "Hi\nA" gives 4 quads and 24 vertices.
VisMeshBuffer_cl* VisFont_cl::CreateTextMesh(const char* text, VColorRef color) const {
  if (!text || !*text)
    return nullptr;
  std::vector<VSimpleVertex> vertices;
  float penX = 0.0f, penY = 0.0f;
  int prev = -1;
  const char* p = text;
  const char* end = text + std::strlen(text);
  // Page sizes below 1 count as 1, so the division stays finite.
  float invW = 1.0f / float(std::max(m_file.scaleW, 1)), invH = 1.0f / float(std::max(m_file.scaleH, 1));
  auto quad = [&](float x0, float y0, float x1, float y1, hkvVec2 uv0, hkvVec2 uv1, VColorRef c) {
    // Screen-like rows (y down) become z up: z = -y.
    VSimpleVertex tl, bl, br, tr;
    tl.set(hkvVec3(x0, 0, -y0), c, uv0);
    bl.set(hkvVec3(x0, 0, -y1), c, hkvVec2(uv0.x, uv1.y));
    br.set(hkvVec3(x1, 0, -y1), c, uv1);
    tr.set(hkvVec3(x1, 0, -y0), c, hkvVec2(uv1.x, uv0.y));
    vertices.insert(vertices.end(), {tl, bl, br, tl, br, tr});
  };
  while (p < end) {
    // Placeholder quads have zero size and zero alpha, so they keep the six-per-character layout
    // without showing anything.
    VColorRef none = color;
    none.a = 0;
    if (*p == '\n') {
      ++p;
      quad(penX, penY, penX, penY, hkvVec2(), hkvVec2(), none);
      penX = 0.0f;
      penY += GetFontHeight();
      prev = -1;
      continue;
    }
    const VBMFontGlyph* g = findGlyph(decodeUtf8(p, end));
    if (!g) {
      quad(penX, penY, penX, penY, hkvVec2(), hkvVec2(), none);
      continue;
    }
    if (prev >= 0) {
      auto k = m_file.kernings.find({prev, g->id});
      if (k != m_file.kernings.end())
        penX += float(k->second);
    }
    prev = g->id;
    // Only glyphs on page 0 get a visible quad, because the mesh's single texture channel is set
    // from page 0.
    if (g->width > 0 && g->height > 0 && g->page == 0) {
      float x0 = penX + float(g->xoffset), y0 = penY + float(g->yoffset);
      quad(x0, y0, x0 + float(g->width), y0 + float(g->height),
           hkvVec2(float(g->x) * invW, float(g->y) * invH),
           hkvVec2(float(g->x + g->width) * invW, float(g->y + g->height) * invH), color);
    } else {
      quad(penX, penY, penX, penY, hkvVec2(), hkvVec2(), none);
    }
    penX += float(g->xadvance);
  }
  auto* mesh = new VisMeshBuffer_cl(int(vertices.size()));
  // The text is non-empty, so at least one quad exists and LockVertices returns a buffer.
  auto* out = static_cast<VSimpleVertex*>(mesh->LockVertices());
  std::copy(vertices.begin(), vertices.end(), out);
  mesh->UnLockVertices();
  mesh->SetChannelTexture(getPageTexture(0), 0);
  mesh->SetDefaultTransparency(VIS_TRANSP_ALPHA);
  return mesh;
}

// Pages out of range give null.
VTextureObject* VisFont_cl::getPageTexture(int page) const {
  return page >= 0 && page < int(m_pages.size()) ? m_pages[std::size_t(page)].GetPtr() : nullptr;
}
