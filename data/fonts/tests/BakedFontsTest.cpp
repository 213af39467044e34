/*
 * Loads each of the nine font sizes the game names, plain and alternative, from the build's data
 * folder and checks its size, line height and that only the alternatives carry glyph 0x416; then
 * checks that the message font is fixed-width.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/VSmartPtr.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisMessage_cl.h"

namespace {
// Scoped guard: removing the folder in the destructor also runs when an ASSERT returns early.
struct DataFolder {
  DataFolder() { Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR); }
  ~DataFolder() { Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR); }
};
} // namespace

TEST(BakedFonts, EveryFontTheGameNamesLoadsFromTheDataFolder) {
  DataFolder data;
  for (int size : {22, 28, 32, 36, 42, 50, 58, 65, 72}) {
    for (const char* suffix : {"", "_alternative"}) {
      std::string name = "fonts/populaire_" + std::to_string(size) + suffix + ".fnt";
      VSmartPtr<VisFont_cl> font = Vision::Fonts.LoadFont(name.c_str());
      ASSERT_TRUE(font) << name;
      EXPECT_EQ(font->getDescription().size, size) << name;
      // Bigger sizes have taller lines.
      EXPECT_GE(font->GetFontHeight(), float(size)) << name;
      // *suffix != 0 holds only for "_alternative".
      EXPECT_EQ(font->getDescription().glyphs.count(0x416) == 1, *suffix != 0) << name;
    }
  }
  VSmartPtr<VisFont_cl> message = Vision::Fonts.LoadFont(VisMessage_cl::fontFile);
  ASSERT_TRUE(message);
  VRectanglef a, b;
  message->GetTextDimension("iii", a);
  message->GetTextDimension("WWW", b);
  EXPECT_EQ(a.GetSizeX(), b.GetSizeX()); // a fixed-width font
}
