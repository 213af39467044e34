/*
 * Tests the placeholder generator end to end. Lists are parsed, written to a temporary folder and
 * loaded back through the engine's texture manager to check sizes, sample pixels and the
 * placeholder flag. Bad lines must be refused with their line number and leave the list empty.
 * Soft patterns are rendered directly to probe alpha at centres, edges and corners, and to check
 * that the cloud's seed decides its noise.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlaceholderList.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VisTextureManager_cl.h"

TEST(PlaceholderList, PatternsBecomeTexturesTheEngineLoads) {
  PlaceholderList list;
  std::string error;
  // The list mixes a comment, a blank line, a CRLF line end and names in nested sub-folders, which
  // writeAll must create.
  ASSERT_TRUE(list.parse("# comment\n"
                         "\n"
                         "white.dds 4 2 solid FFFFFFFF\r\n"
                         "gui/ramp.dds 3 1 gradient 000000FF FF804000\n"
                         "gui/deep/check.dds 4 4 checker FF0000FF 0000FF80 2\n",
                         error))
      << error;
  ASSERT_EQ(list.entries.size(), 3u);
  std::string folder = ::testing::TempDir() + "ddsgen_out";
  ASSERT_TRUE(list.writeAll(folder, error)) << error;

  struct Probe {
    const char* file;
    int width, height;
    int x, y;
    std::uint8_t rgba[4];
  };
  // The ramp's middle pixel is the halfway blend rounded up: (128, 64, 32, 128) from 000000FF to
  // FF804000. With cell 2, the checker's (1,1) and (3,3) take the first colour and (2,0) the
  // second.
  const Probe probes[] = {
      {"white.dds", 4, 2, 3, 1, {255, 255, 255, 255}},
      {"gui/ramp.dds", 3, 1, 0, 0, {0, 0, 0, 255}},
      {"gui/ramp.dds", 3, 1, 1, 0, {128, 64, 32, 128}},
      {"gui/ramp.dds", 3, 1, 2, 0, {255, 128, 64, 0}},
      {"gui/deep/check.dds", 4, 4, 1, 1, {255, 0, 0, 255}},
      {"gui/deep/check.dds", 4, 4, 2, 0, {0, 0, 255, 128}},
      {"gui/deep/check.dds", 4, 4, 3, 3, {255, 0, 0, 255}},
  };
  for (const Probe& p : probes) {
    // Loading the written file through the engine checks the encoded bytes as the game reads them.
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture((folder + "/" + p.file).c_str());
    ASSERT_TRUE(tex && tex->IsLoaded()) << p.file;
    EXPECT_EQ(tex->GetTextureWidth(), p.width);
    EXPECT_EQ(tex->GetTextureHeight(), p.height);
    const std::uint8_t* px = &tex->getPixels()[std::size_t((p.y * p.width + p.x) * 4)];
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(px[c], p.rgba[c]) << p.file << " " << p.x << "," << p.y << " channel " << c;
    // The checker is the look of missing art, and the engine knows it.
    EXPECT_EQ(tex->isPlaceholder(), std::string(p.file) == "gui/deep/check.dds") << p.file;
  }
}

TEST(PlaceholderList, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The first and last cases show the line number counted from 1 across earlier valid lines; 5000
  // exceeds maxSide of 4096, and a cell of 0 is refused.
  const Case cases[] = {
      {"a.dds 4 4 solid FFFFFFFF\n../up.dds 4 4 solid FFFFFFFF\n",
       "line 2: '../up.dds' is not a relative .dds"},
      {"/abs.dds 4 4 solid FFFFFFFF\n", "not a relative .dds"},
      {"a\\b.dds 4 4 solid FFFFFFFF\n", "not a relative .dds"},
      {"a.png 4 4 solid FFFFFFFF\n", "not a relative .dds"},
      {"a//b.dds 4 4 solid FFFFFFFF\n", "not a relative .dds"},
      {"a.dds 0 4 solid FFFFFFFF\n", "expected a size"},
      {"a.dds 5000 4 solid FFFFFFFF\n", "expected a size"},
      {"a.dds 4 x solid FFFFFFFF\n", "expected a size"},
      {"a.dds 4 4 stripes FFFFFFFF\n", "unknown pattern 'stripes'"},
      {"a.dds 4 4 solid FFFFFFFF 00000000\n", "wrong number of values"},
      {"a.dds 4 4 gradient FFFFFFFF\n", "wrong number of values"},
      {"a.dds 4 4 solid FFFFFF\n", "is not a colour"},
      {"a.dds 4 4 solid GGFFFFFF\n", "is not a colour"},
      {"a.dds 4 4 checker FFFFFFFF 00000000 0\n", "cell size"},
      {"a.dds 4 4 solid FFFFFFFF\na.dds 2 2 solid FFFFFFFF\n", "line 2: 'a.dds' is listed twice"},
  };
  for (const Case& c : cases) {
    PlaceholderList list;
    std::string error;
    EXPECT_FALSE(list.parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    // A failed parse leaves entries empty even when earlier lines were valid.
    EXPECT_TRUE(list.entries.empty());
  }
}

TEST(PlaceholderList, SoftPatternsFadeToTheirEdges) {
  PlaceholderList list;
  std::string error;
  ASSERT_TRUE(list.parse("dot.dds 32 32 radial FF8040FF FFFFFF00\n"
                         "puff.dds 64 64 cloud FFFFFFFF 80808000 7\n"
                         "spark.dds 16 64 streak FFFFC0FF\n"
                         "glint.dds 32 32 glint FFFFFFFF\n",
                         error))
      << error;
  struct Probe {
    std::size_t entry;
    int x, y;
    int minAlpha, maxAlpha;
  };
  // The dot is opaque at its centre and transparent in the corner, and the puff's corner lies
  // outside its window. The spark is bright along its middle column and dim at its top and side.
  // The glint stays visible on its vertical arm at (16,2) and dark on the diagonal at (4,4).
  const Probe probes[] = {
      {0, 16, 16, 250, 255}, {0, 0, 0, 0, 0},     {0, 31, 16, 0, 10}, // soft dot
      {1, 32, 32, 60, 255},  {1, 0, 0, 0, 0},     {1, 63, 32, 0, 40}, // puff
      {2, 8, 32, 200, 255},  {2, 8, 0, 0, 15},    {2, 0, 32, 0, 20},  // spark: bright along its middle
      {3, 16, 16, 240, 255}, {3, 16, 2, 10, 255}, {3, 4, 4, 0, 20},   // glint: arms, dark diagonals
  };
  for (const Probe& p : probes) {
    const PlaceholderList::Entry& e = list.entries[p.entry];
    VDdsImage image = PlaceholderList::render(e);
    int alpha = image.rgba[std::size_t((p.y * e.width + p.x) * 4 + 3)];
    EXPECT_GE(alpha, p.minAlpha) << e.name << " " << p.x << "," << p.y;
    EXPECT_LE(alpha, p.maxAlpha) << e.name << " " << p.x << "," << p.y;
  }
  // The dot's centre has the centre colour.
  VDdsImage dot = PlaceholderList::render(list.entries[0]);
  // Pixel (16,16) lies at r of about 0.04, so smoothstep keeps it close to the centre colour; the
  // tolerances allow that small blend toward the edge.
  const std::uint8_t* centre = &dot.rgba[std::size_t((16 * 32 + 16) * 4)];
  EXPECT_NEAR(centre[0], 0xFF, 2);
  EXPECT_NEAR(centre[1], 0x80, 8);
  // The same seed gives the same puff, another seed another.
  PlaceholderList::Entry other = list.entries[1];
  // render keeps no state between calls: equal entries give equal bytes, and here only the seed in
  // cell differs between the compared puffs.
  EXPECT_EQ(PlaceholderList::render(other).rgba, PlaceholderList::render(list.entries[1]).rgba);
  other.cell = 8;
  EXPECT_NE(PlaceholderList::render(other).rgba, PlaceholderList::render(list.entries[1]).rgba);

  // Cloud seeds start at 0, and a streak line has exactly five words, so a negative seed and an
  // extra colour are refused.
  EXPECT_FALSE(list.parse("puff.dds 8 8 cloud FFFFFFFF 00000000 -1\n", error));
  EXPECT_NE(error.find("seed"), std::string::npos) << error;
  EXPECT_FALSE(list.parse("spark.dds 8 8 streak FFFFFFFF 00000000\n", error));
  EXPECT_NE(error.find("wrong number"), std::string::npos) << error;
}
