#include <gtest/gtest.h>

#include <string>

#include "PlaceholderList.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VisTextureManager_cl.h"

TEST(PlaceholderList, PatternsBecomeTexturesTheEngineLoads) {
  PlaceholderList list;
  std::string error;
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
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture((folder + "/" + p.file).c_str());
    ASSERT_TRUE(tex && tex->IsLoaded()) << p.file;
    EXPECT_EQ(tex->GetTextureWidth(), p.width);
    EXPECT_EQ(tex->GetTextureHeight(), p.height);
    const std::uint8_t* px = &tex->getPixels()[std::size_t((p.y * p.width + p.x) * 4)];
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(px[c], p.rgba[c]) << p.file << " " << p.x << "," << p.y << " channel " << c;
  }
}

TEST(PlaceholderList, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* reason;
  };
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
    EXPECT_TRUE(list.entries.empty());
  }
}
