/*
 * Tests FontBaker with a DejaVu font at a fixed system path, writing into gtest's temporary
 * directory. The tests check that the engine's font loader accepts a baked extended set, that two
 * bakes give identical files, and that bad input fails with a message and writes nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FontBaker.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"

namespace {
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
} // namespace

TEST(FontBaker, BakesAFontTheEngineLoads) {
  std::vector<int> chars;
  ASSERT_TRUE(FontBaker::charset("extended", chars));
  std::string out = ::testing::TempDir() + "baked_22";
  std::string error;
  ASSERT_TRUE(FontBaker::bake(kFont, 22, chars, out, error)) << error;
  VSmartPtr<VisFont_cl> font = Vision::Fonts.LoadFont((out + ".fnt").c_str());
  ASSERT_TRUE(font);
  const VBMFontFile& d = font->getDescription();
  EXPECT_EQ(d.size, 22);
  // The loaded font height must lie between the pixel size and 32.
  EXPECT_GE(font->GetFontHeight(), 22.0f);
  EXPECT_LE(font->GetFontHeight(), 32.0f);
  // Latin-1, Polish, Czech and Cyrillic letters are all there.
  for (int cp : {int('A'), int('z'), 0xE4, 0xDF, 0x142, 0x159, 0x416, 0x44F, 0x20AC})
    EXPECT_TRUE(d.glyphs.count(cp)) << cp;
  // Wider text measures wider; "WW" is twice "W" unless kerned.
  VRectanglef w, ww, i;
  font->GetTextDimension("W", w);
  font->GetTextDimension("WW", ww);
  font->GetTextDimension("i", i);
  EXPECT_GT(w.GetSizeX(), i.GetSizeX());
  // Kerning between the two letters may shift the width by up to 2 pixels.
  EXPECT_NEAR(ww.GetSizeX(), 2 * w.GetSizeX(), 2.0f);
  // The glyph cells hold coverage in alpha on white.
  VTextureObject* page = font->getPageTexture(0);
  ASSERT_TRUE(page);
  const VBMFontGlyph& a = d.glyphs.at('A');
  const std::vector<std::uint8_t>& px = page->getPixels();
  int covered = 0;
  for (int y = a.y; y < a.y + a.height; ++y) {
    for (int x = a.x; x < a.x + a.width; ++x) {
      // Pixels are RGBA rows of the texture's width; channel 0 must stay white and channel 3
      // carries coverage.
      const std::uint8_t* p = &px[std::size_t((y * page->GetTextureWidth() + x) * 4)];
      EXPECT_EQ(p[0], 255);
      covered += p[3] > 128;
    }
  }
  // More than a fifth of the A's cell must be above half coverage.
  EXPECT_GT(covered, a.width * a.height / 5);
}

TEST(FontBaker, ResultsRepeatExactly) {
  std::vector<int> chars;
  ASSERT_TRUE(FontBaker::charset("standard", chars));
  std::string error;
  std::string a = ::testing::TempDir() + "repeat_a", b = ::testing::TempDir() + "repeat_b";
  ASSERT_TRUE(FontBaker::bake(kFont, 16, chars, a, error)) << error;
  ASSERT_TRUE(FontBaker::bake(kFont, 16, chars, b, error)) << error;
  std::string fa = readAll(a + ".fnt"), fb = readAll(b + ".fnt");
  // Only the page names differ.
  std::size_t at = 0;
  // The .fnt names its pages after the output base, so the second copy's names are rewritten
  // before the comparison.
  while ((at = fb.find("repeat_b", at)) != std::string::npos)
    fb.replace(at, 8, "repeat_a");
  EXPECT_EQ(fa, fb);
  EXPECT_EQ(readAll(a + "_0.dds"), readAll(b + "_0.dds"));
}

TEST(FontBaker, RefusesWhatItCannotBake) {
  std::vector<int> chars;
  EXPECT_FALSE(FontBaker::charset("klingon", chars));
  ASSERT_TRUE(FontBaker::charset("standard", chars));
  std::string error;
  std::string out = ::testing::TempDir() + "never_written";
  EXPECT_FALSE(FontBaker::bake("/nonexistent/font.ttf", 16, chars, out, error));
  EXPECT_NE(error.find("cannot read the font"), std::string::npos) << error;
  EXPECT_FALSE(FontBaker::bake(kFont, 16, {0xE000, 0xE001}, out, error)); // private use: not in the font
  EXPECT_NE(error.find("none of the characters"), std::string::npos) << error;
  // Neither failing call got as far as writing, so no .fnt exists.
  EXPECT_EQ(std::fopen((out + ".fnt").c_str(), "rb"), nullptr);
}
