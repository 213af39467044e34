#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/VSmartPtr.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisTextureManager_cl.h"

TEST(PlaceholderTextures, EveryListedTextureLoadsFromTheDataFolderAtItsSize) {
  Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  std::ifstream list(TORVALEN_PLACEHOLDER_LIST);
  ASSERT_TRUE(list);
  int count = 0, listed = 0;
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line);
    std::string name;
    int width = 0, height = 0;
    if (!(words >> name) || name[0] == '#')
      continue;
    ++listed;
    if (!(words >> width >> height))
      continue;
    // The game's names mix case and separators.
    std::string gameName = name;
    for (char& c : gameName)
      c = c == '/' ? '\\' : c;
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(gameName.c_str());
    ASSERT_TRUE(tex && tex->IsLoaded()) << name;
    EXPECT_EQ(tex->GetTextureWidth(), width) << name;
    EXPECT_EQ(tex->GetTextureHeight(), height) << name;
    ++count;
  }
  // Every listed texture has its size (the GUI textures, map and shop
  // pictures are drawn by tools/guiart and are not listed here).
  EXPECT_GT(listed, 0);
  EXPECT_EQ(count, listed);
  VSmartPtr<VTextureObject> white = Vision::TextureManager.Load2DTexture("PlainWhite.dds");
  ASSERT_TRUE(white && white->IsLoaded());
  EXPECT_EQ(white->getPixels(), std::vector<std::uint8_t>(4 * 4 * 4, 255));
  Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
}
