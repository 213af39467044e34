/*
 * Tests VisFont_cl in four areas: measuring text with glyph advances, kerning and line breaks;
 * decoding UTF-8 one code point at a time; sharing loaded fonts by name through Vision::Fonts; and
 * refusing broken font files with a warning. The fonts and pages come from RenderTestFiles, which
 * writes them to disk and returns their paths for loading.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"

TEST(VisFont, MeasuresLinesWithAdvancesAndKerning) {
  VSmartPtr<VisFont_cl> font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("measure_font").c_str());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->GetFontHeight(), 20.0f);
  struct Case {
    const char* text;
    int length;
    float width, height;
  };
  // The expected widths show that A advances 10 and B 12, with a kerning of -2 only for A followed
  // by B, so BA is 22. Each line adds the font height of 20. An empty text still has one line, and
  // a trailing newline starts another. Length 1 on AB measures only A, and a length past the end
  // stops at the end.
  const Case cases[] = {
      {"A", -1, 10, 20},         {"AB", -1, 20, 20}, // 10 + 12 - 2
      {"BA", -1, 22, 20},        {"AB", 1, 10, 20},    {"", -1, 0, 20},
      {"A\nAB", -1, 20, 40},     {"AB\n", -1, 20, 40}, {"C", -1, 0, 20}, // no glyph, no '?'
      {"A\xC3\x28", -1, 10, 20},                                         // broken UTF-8 is skipped
      {"AB", 100, 20, 20},
  };
  for (const Case& c : cases) {
    VRectanglef dim;
    ASSERT_TRUE(font->GetTextDimension(c.text, dim, c.length)) << c.text;
    // Measurement starts at x 0.
    EXPECT_EQ(dim.m_vMin.x, 0.0f);
    EXPECT_EQ(dim.GetSizeX(), c.width) << c.text;
    EXPECT_EQ(dim.GetSizeY(), c.height) << c.text;
  }
  VRectanglef dim;
  // A null text is refused.
  EXPECT_FALSE(font->GetTextDimension(nullptr, dim));
}

TEST(VisFont, Utf8DecodingAcceptsValidAndRejectsMalformedSequences) {
  struct Case {
    const char* bytes;
    int codePoint;
    int consumed;
  };
  // Worked example: C3 A4 gives (0x03 << 6) | 0x24 = 0xE4. Malformed input yields U+FFFD. A stray
  // continuation byte, an overlong C0 lead or an F8 lead consumes one byte. Overlong or surrogate
  // three-byte forms consume all three, and a cut-short sequence consumes what is present.
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA4", 0xE4, 2},       // ä
      {"\xD0\x96", 0x416, 2},      // Ж
      {"\xE2\x82\xAC", 0x20AC, 3}, // €
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80", 0xFFFD, 1},         // continuation byte alone
      {"\xC0\xAF", 0xFFFD, 1},     // overlong lead
      {"\xE0\x80\xAF", 0xFFFD, 3}, // overlong three-byte form
      {"\xED\xA0\x80", 0xFFFD, 3}, // surrogate
      {"\xF8\x88\x80\x80\x80", 0xFFFD, 1},
      {"\xE2\x82", 0xFFFD, 2}, // cut short
  };
  for (const Case& c : cases) {
    const char* p = c.bytes;
    // decodeUtf8 advances p past the bytes it consumed, which the next line checks.
    EXPECT_EQ(VisFont_cl::decodeUtf8(p, c.bytes + std::strlen(c.bytes)), c.codePoint) << c.bytes;
    EXPECT_EQ(p - c.bytes, c.consumed) << c.bytes;
  }
}

TEST(VisFont, FontsAreSharedByNameAndFreedWhenReleased) {
  WarningLog warnings;
  std::string path = RenderTestFiles::writeFont("shared_font");
  int before = Vision::Fonts.getFontCount();
  {
    VSmartPtr<VisFont_cl> a = Vision::Fonts.LoadFont(path.c_str());
    std::string other = path;
    // Swaps the last '/' for a backslash. Both spellings must load the same object and count as
    // one font.
    other.replace(other.rfind('/'), 1, "\\");
    VSmartPtr<VisFont_cl> b = Vision::Fonts.LoadFont(other.c_str());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.GetPtr(), b.GetPtr());
    EXPECT_EQ(Vision::Fonts.getFontCount(), before + 1);
  }
  // Once both references leave the scope, the font is freed.
  EXPECT_EQ(Vision::Fonts.getFontCount(), before);
  EXPECT_TRUE(warnings.warnings.empty());
}

TEST(VisFont, BrokenFontsLoadAsNothingWithAWarning) {
  WarningLog warnings;
  std::string dir = RenderTestFiles::folder();
  RenderTestFiles::writeText(dir + "no_page_font.fnt",
                             "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\n"
                             "page id=0 file=\"missing_page.dds\"\n");
  RenderTestFiles::writeDds("small_page.dds", 8, 8, 255, 255, 255);
  RenderTestFiles::writeText(dir + "wrong_page_font.fnt",
                             "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\n"
                             "page id=0 file=\"small_page.dds\"\n");
  RenderTestFiles::writeText(dir + "garbage_font.fnt", "common lineHeight=ten\n");
  // A good font followed by zeros beyond the size of a font file.
  const std::string padded = RenderTestFiles::writeFont("padded_font");
  // Pads a good font with zeros to 4194305 bytes, one past VFileLimits::Font, which the expected
  // message reports as 4 MiB.
  ASSERT_EQ(::truncate(padded.c_str(), off_t(VFileLimits::Font) + 1), 0);
  struct Case {
    std::string file;
    const char* reason;
    bool unread = false; // refused before any of it is read
  };
  // Both page cases fail because the page must exist and be scaleW x scaleH, 32 x 16, and the 8 x
  // 8 page is not.
  const Case cases[] = {
      {dir + "no_such_font.fnt", "file not found"},
      {dir + "no_page_font.fnt", "missing_page.dds' is missing or not 32 x 16"},
      {dir + "wrong_page_font.fnt", "small_page.dds' is missing or not 32 x 16"},
      {dir + "garbage_font.fnt", "'lineHeight' is not a whole number"},
      {padded, "4194305 bytes, more than the limit of 4 MiB", true},
  };
  for (const Case& c : cases) {
    warnings.warnings.clear();
    // For the oversized file the byte count must not change, so its size is refused before any
    // reading.
    const std::int64_t before = Vision::File.GetBytesRead();
    EXPECT_EQ(Vision::Fonts.LoadFont(c.file.c_str()), nullptr) << c.file;
    if (c.unread)
      EXPECT_EQ(Vision::File.GetBytesRead(), before) << c.file;
    EXPECT_TRUE(warnings.saw(c.reason))
        << c.file << ": " << (warnings.warnings.empty() ? "" : warnings.warnings.back());
  }
  EXPECT_EQ(Vision::Fonts.LoadFont(""), nullptr);
  // Drops the textures that these loads left unused.
  Vision::TextureManager.purgeUnused();
}
