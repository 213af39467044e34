/*
 * Checks VBMFontFile::parse against the text form of a bitmap font description. One complete
 * description is read field by field. Variants of it, each changed in a single spot, must be
 * refused with an error that contains a given reason. Every refusal must also leave the glyph
 * table empty, so a failed parse leaves no partial font behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/VBMFontFile.h"

namespace {
// Lines end in CRLF, the face holds a space inside quotes, charset is an empty quoted value and
// the last line has an unknown keyword, so a successful parse shows that all of these are
// accepted.
const char* kGood =
    "info face=\"DejaVu Sans\" size=32 bold=0 charset=\"\" unicode=1\r\n"
    "common lineHeight=38 base=30 scaleW=256 scaleH=128 pages=2 packed=0\r\n"
    "page id=0 file=\"font_0.dds\"\r\n"
    "page id=1 file=\"sub/font_1.dds\"\r\n"
    "chars count=3\r\n"
    "char id=32   x=0   y=0   width=0  height=0  xoffset=0  yoffset=0  xadvance=9  page=0 chnl=15\r\n"
    "char id=65   x=10  y=20  width=20 height=24 xoffset=-1 yoffset=6  xadvance=21 page=0 chnl=15\r\n"
    "char id=1046 x=200 y=100 width=30 height=28 xoffset=0  yoffset=6  xadvance=31 page=1 chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=65 second=86 amount=-2\r\n"
    "somethingelse value=1\r\n";

// Replaces only the first occurrence of from. If from is absent, the text comes back unchanged,
// and a refusal case built on it would parse successfully and fail.
std::string goodWith(const std::string& from, const std::string& to) {
  std::string text = kGood;
  std::size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}
} // namespace

TEST(BMFontFile, ReadsTheTextFormat) {
  VBMFontFile font;
  std::string error;
  ASSERT_TRUE(font.parse(kGood, std::strlen(kGood), error)) << error;
  EXPECT_EQ(font.face, "DejaVu Sans");
  EXPECT_EQ(font.size, 32);
  EXPECT_EQ(font.lineHeight, 38);
  EXPECT_EQ(font.base, 30);
  EXPECT_EQ(font.scaleW, 256);
  EXPECT_EQ(font.scaleH, 128);
  ASSERT_EQ(font.pages.size(), 2u);
  EXPECT_EQ(font.pages[1], "sub/font_1.dds");
  ASSERT_EQ(font.glyphs.size(), 3u);
  // Glyphs are looked up by character id and kernings by the (first, second) pair, as the at()
  // calls show.
  const VBMFontGlyph& a = font.glyphs.at(65);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 20);
  EXPECT_EQ(a.width, 20);
  EXPECT_EQ(a.height, 24);
  EXPECT_EQ(a.xoffset, -1);
  EXPECT_EQ(a.yoffset, 6);
  EXPECT_EQ(a.xadvance, 21);
  EXPECT_EQ(font.glyphs.at(1046).page, 1);
  EXPECT_EQ(font.kernings.at({65, 86}), -2);
}

TEST(BMFontFile, RefusesMalformedOrUnsafeDescriptions) {
  // Each case pairs a broken text with a fragment that must appear in the error. The zero-byte
  // case builds its string with an explicit length of 6 so the NUL stays in the text, which a
  // plain literal would cut off.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"no common", "info size=3\npage id=0 file=\"a.dds\"\n", "page before common"},
      {"empty", "", "no 'common' line"},
      {"zero line height", goodWith("lineHeight=38", "lineHeight=0"), "line height out of range"},
      {"no pages", goodWith("pages=2", "pages=0"), "page count out of range"},
      {"too many pages", goodWith("pages=2", "pages=17"), "page count out of range"},
      {"page size", goodWith("scaleW=256", "scaleW=20000"), "page size out of range"},
      {"missing page", goodWith("page id=1 file=\"sub/font_1.dds\"\r\n", ""), "page 1 has no file"},
      {"page id out of range", goodWith("page id=1", "page id=2"), "line 4 (page): page id out of range"},
      {"page outside the folder", goodWith("sub/font_1.dds", "../secret.dds"), "unsafe page file name"},
      {"page deeper outside", goodWith("sub/font_1.dds", "sub/../../x.dds"), "unsafe page file name"},
      {"absolute page", goodWith("sub/font_1.dds", "/etc/passwd"), "unsafe page file name"},
      {"drive page", goodWith("sub/font_1.dds", "c:\\\\x.dds"), "unsafe page file name"},
      {"backslash parent", goodWith("sub/font_1.dds", "..\\\\x.dds"), "unsafe page file name"},
      {"page without file", goodWith("page id=1 file=\"sub/font_1.dds\"", "page id=1"),
       "unsafe page file name"},
      {"char without id", goodWith("char id=65 ", "char "), "line 7 (char): missing 'id'"},
      {"not a number", goodWith("width=20", "width=2O"), "'width' is not a whole number: '2O'"},
      {"overflow", goodWith("width=20", "width=99999999999"), "'width' is not a whole number"},
      {"negative size", goodWith("width=20", "width=-20"), "character values out of range"},
      {"huge offset", goodWith("xoffset=-1", "xoffset=100000"), "character values out of range"},
      {"cell outside the page", goodWith("x=200 y=100 width=30", "x=230 y=100 width=30"),
       "cell outside its page"},
      {"page of a char", goodWith("page=1 chnl", "page=5 chnl"), "cell outside its page"},
      {"char id", goodWith("char id=65", "char id=-65"), "character id out of range"},
      {"unterminated quote", goodWith("file=\"font_0.dds\"", "file=\"font_0.dds"),
       "unterminated quoted value"},
      {"key without value", goodWith("bold=0", "bold"), "expected key=value after 'bold'"},
      {"zero byte", goodWith("bold=0", std::string("bold=\0", 6)), "unexpected zero byte"},
      {"kerning amount", goodWith("amount=-2", "amount=-99999"), "kerning amount out of range"},
  };
  for (const Case& c : cases) {
    // A fresh VBMFontFile per case, so an empty glyph table after failure shows parse added
    // nothing, rather than reflecting state left by an earlier case.
    VBMFontFile font;
    std::string error;
    EXPECT_FALSE(font.parse(c.text.data(), c.text.size(), error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(font.glyphs.empty()) << c.name;
  }
  VBMFontFile font;
  std::string error;
  // A null buffer with a nonzero size must be refused.
  EXPECT_FALSE(font.parse(nullptr, 10, error));
}
