#pragma once
#include <string>
#include <vector>

// Renders the glyphs of a TrueType font at one pixel size with FreeType,
// packs them onto as few pages as fit (up to 2048 x 2048 each) and writes a
// BMFont text description (<out>.fnt) with its pages (<out>_<n>.dds, white
// with the glyph coverage in alpha). The result depends only on the font
// file, the size and the characters.
class FontBaker {
public:
  // The characters of a named set: "standard" (Latin-1 and common
  // punctuation) or "extended" (standard plus Latin Extended-A and Cyrillic).
  static bool charset(const std::string& name, std::vector<int>& codePoints);

  // False with a reason; files are only written when everything worked.
  static bool bake(const std::string& fontFile, int pixelSize, const std::vector<int>& codePoints,
                   const std::string& outBase, std::string& error);
};
