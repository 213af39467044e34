#pragma once
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"
#include "engine/render/VBMFontFile.h"
#include "engine/render/VOverlayVertex.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"

class IVRender2DInterface;
class VisMeshBuffer_cl;
class VisFontResourceManager_cl;

// A bitmap font (a BMFont text file with its page textures). Text is UTF-8;
// a line feed starts a new line. Loaded and shared by Vision::Fonts.
class VisFont_cl : public VRefCounter {
public:
  const char* GetFilename() const { return m_name.c_str(); }
  // Distance between two lines in pixels.
  float GetFontHeight() const { return float(m_file.lineHeight); }
  // Rectangle of the printed text at scale 1, from (0, 0) to (width of the
  // widest line, number of lines x line height). Only the first `length`
  // bytes count when it is not negative. False without text.
  bool GetTextDimension(const char* text, VRectanglef& dim, int length = -1) const;
  // Prints at `pos` (top left of the first line) with the colour, the state,
  // the scale and an optional clipping rectangle; `depth` is kept for the
  // callers' sake (2D text has no depth).
  void PrintText(IVRender2DInterface* renderer, const hkvVec2& pos, const char* text, VColorRef color,
                 const VSimpleRenderState_t& state, float scale = 1.0f, const VRectanglef* clip = nullptr,
                 float depth = -1.0f);
  // Alpha blending with filtering, the state texts are usually printed with.
  const VSimpleRenderState_t& GetDefaultRenderState() const { return m_defaultState; }

  // A mesh buffer that shows the text in 3D: six vertices (two triangles)
  // per character, line feeds included (characters without a picture on
  // the font's first page get an empty quad), in font pixels in the x-z
  // plane: the text runs along +x from the origin, its first line hangs
  // down from z = 0, lines go down by the font height. The first page's
  // texture is channel 0, blended by alpha. Null without text.
  VisMeshBuffer_cl* CreateTextMesh(const char* text, VColorRef color) const;

  // Glyph triangles of a text, grouped by page.
  struct GlyphBatch {
    int page = 0;
    std::vector<VOverlayVertex> vertices;
  };
  void buildGlyphs(const std::string& text, const hkvVec2& pos, float scale, VColorRef color,
                   std::vector<GlyphBatch>& batches) const;
  // The glyph quads `buildGlyphs` makes of a text, per page (one count per
  // page of the font).
  void countGlyphQuads(const std::string& text, std::vector<int>& perPage) const;
  VTextureObject* getPageTexture(int page) const;
  int getPageCount() const { return int(m_pages.size()); }
  const VBMFontFile& getDescription() const { return m_file; }

  // Next code point of UTF-8 text (U+FFFD for a malformed sequence).
  static int decodeUtf8(const char*& p, const char* end);

protected:
  void DeleteThis() override;

private:
  friend class VisFontResourceManager_cl;
  VisFont_cl(std::string name, std::string key) : m_name(std::move(name)), m_key(std::move(key)) {}
  ~VisFont_cl() override = default;
  const VBMFontGlyph* findGlyph(int codePoint) const;
  float measureLine(const char* begin, const char* end) const;

  std::string m_name;
  std::string m_key;
  VBMFontFile m_file;
  std::vector<VSmartPtr<VTextureObject>> m_pages;
  VSimpleRenderState_t m_defaultState{VIS_TRANSP_ALPHA, RENDERSTATEFLAG_DOUBLESIDED |
                                                            RENDERSTATEFLAG_NODEPTHWRITE |
                                                            RENDERSTATEFLAG_FILTERING};
  VisFontResourceManager_cl* m_manager = nullptr;
};
