// Feeds arbitrary text to the BMFont reader and the UTF-8 decoder of the
// fonts: bad descriptions are refused with a reason; accepted ones keep every
// glyph cell on its page and every page name inside the font's folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/VBMFontFile.h"
#include "engine/render/VisFont_cl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  VBMFontFile font;
  std::string error;
  if (font.parse(text, size, error)) {
    if (font.lineHeight < 1 || font.pages.empty())
      std::abort();
    for (const auto& [id, g] : font.glyphs) {
      if (g.page < 0 || g.page >= int(font.pages.size()) || g.x + g.width > font.scaleW ||
          g.y + g.height > font.scaleH || id != g.id)
        std::abort();
    }
    for (const std::string& page : font.pages) {
      if (page.empty() || page[0] == '/' || page[0] == '\\')
        std::abort();
      // No part of the name may lead out of the font's folder.
      std::size_t start = 0;
      while (start <= page.size()) {
        std::size_t end = page.find_first_of("/\\", start);
        if (end == std::string::npos)
          end = page.size();
        if (page.compare(start, end - start, "..") == 0)
          std::abort();
        start = end + 1;
      }
    }
  } else if (error.empty() || !font.glyphs.empty()) {
    std::abort();
  }
  // Every step of the decoder moves on and yields a code point.
  for (const char* p = text; p < text + size;) {
    const char* before = p;
    int cp = VisFont_cl::decodeUtf8(p, text + size);
    if (p <= before || p > text + size || cp < 0 || cp > 0x10FFFF)
      std::abort();
  }
  return 0;
}
