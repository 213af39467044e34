#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One character of a bitmap font: its cell on a page and how it is placed.
struct VBMFontGlyph {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

// A bitmap font description in the BMFont text format ("info", "common",
// "page", "char" and "kerning" lines of key=value pairs).
class VBMFontFile {
public:
  static constexpr int maxPages = 16;
  static constexpr int maxGlyphs = 65536;
  static constexpr int maxPageSide = 16384;

  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0;
  int scaleH = 0;
  // Page file names, relative to the folder of the font file.
  std::vector<std::string> pages;
  std::map<int, VBMFontGlyph> glyphs;
  std::map<std::pair<int, int>, int> kernings;

  // Reads the text; false with a reason (line number included) for anything
  // malformed, out of range or unsafe (a page outside the font's folder).
  bool parse(const char* text, std::size_t length, std::string& error);

private:
  bool parseInto(const char* text, std::size_t length, std::string& error);
};
