#pragma once
// The menu screens in a real window (software OpenGL under a private X
// server) with the game's database texts, at the sizes a test is
// instantiated with: the frames are drawn but only the pictures read back
// are rasterised. Set TORVALEN_GUI_SCREENSHOTS to a folder to keep them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include "ProfileTestSupport.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/testing/VPresentedPicture.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelTorvalenDB.h"
#include "framework/VantelUserSettingsManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

struct Shot : VPresentedPicture {
  // Pixels of the rectangle (layout pixels of 1920 x 1080, scaled to the
  // picture) whose brightness (r + g + b) exceeds `level`.
  int brightIn(float x0, float y0, float x1, float y1, int level) const {
    const float f = float(width) / 1920.0f;
    int n = 0;
    for (int y = int(y0 * f); y < int(y1 * f); ++y)
      for (int x = int(x0 * f); x < int(x1 * f); ++x) {
        const auto p = at(x, y);
        n += p[0] + p[1] + p[2] > level;
      }
    return n;
  }
  // The mean place (layout pixels) of those pixels, across (x) or down (y);
  // -1 without any.
  float brightCentre(float x0, float y0, float x1, float y1, int level, bool across) const {
    const float f = float(width) / 1920.0f;
    double sum = 0.0;
    int n = 0;
    for (int y = int(y0 * f); y < int(y1 * f); ++y)
      for (int x = int(x0 * f); x < int(x1 * f); ++x) {
        const auto p = at(x, y);
        if (p[0] + p[1] + p[2] > level) {
          sum += across ? x : y;
          ++n;
        }
      }
    return n ? float(sum / n) / f : -1.0f;
  }
  float brightCentreY(float x0, float y0, float x1, float y1, int level) const {
    return brightCentre(x0, y0, x1, y1, level, false);
  }
  float brightCentreX(float x0, float y0, float x1, float y1, int level) const {
    return brightCentre(x0, y0, x1, y1, level, true);
  }
  // The share of the rectangle covered by such pixels.
  float brightShare(float x0, float y0, float x1, float y1, int level) const {
    const float f = float(width) / 1920.0f;
    const float area = (x1 - x0) * f * (y1 - y0) * f;
    return float(brightIn(x0, y0, x1, y1, level)) / area;
  }
};

class MenuPicture : public WindowedGUITest<ProfileTest>,
                    public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
  int startWidth() const override { return GetParam().first; }
  int startHeight() const override { return GetParam().second; }
  void SetUp() override {
    WindowedGUITest::SetUp();
    if (skipped)
      return;
    ASSERT_NO_FATAL_FAILURE(loadGameDatabase(db));
    VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
    VantelUserSettingsManager::sGlobalManager = new VantelUserSettingsManager();
    VantelUserSettingsManager::GlobalManager().settings.language = VantelLanguages::English;
    // The buttons show the keyboard's keys, as after the player typed.
    keys = Vision::TextureManager.Load2DTexture("textures/gui/icon_buttons_keyboard.dds");
    VantelInputManager::sLastUsedInputTexture = keys.GetPtr();
  }
  void TearDown() override {
    VantelInputManager::sLastUsedInputTexture = nullptr;
    keys = nullptr;
    if (!skipped)
      destroy(VantelUserSettingsManager::sGlobalManager);
    db.closeDatabase();
    ProfileTest::TearDown();
  }
  // A frame the screens draw that is not put on the window, as the game
  // runs a frame that does not update the screen: only pictures read back
  // are rasterised and presented.
  static void draw() { Vision::Renderer.renderFrame(nullptr); }
  Shot shoot(const std::string& name) {
    frame();
    Shot p;
    VPresentedPicture::read(p);
    VPresentedPicture::keep("TORVALEN_GUI_SCREENSHOTS", name + "_" + std::to_string(p.width));
    return p;
  }
  // States, then a second of frames, each drawn (hidden backgrounds let go
  // of their textures and must get them back).
  void show(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    frames(60);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      step();
      draw();
    }
  }

public:
  // Layout pixels of a screen length.
  static float layout(float screen) { return screen / VantelScreenManager::sXResolutionFactor; }
  static std::string sizeName(const ::testing::TestParamInfo<std::pair<int, int>>& info) {
    return std::to_string(info.param.first);
  }

protected:
  VantelTorvalenDB db;
  VSmartPtr<VTextureObject> keys;
};

// A screen rectangle in layout pixels.
struct Box {
  float left, top, right, bottom;
  bool contains(const Box& b, float slack = 1.0f) const {
    return b.left >= left - slack && b.right <= right + slack && b.top >= top - slack &&
           b.bottom <= bottom + slack;
  }
  bool overlaps(const Box& b) const {
    return b.left < right && b.right > left && b.top < bottom && b.bottom > top;
  }
  float centreX() const { return (left + right) * 0.5f; }
};

// A quad or a text of the drawn frame, in layout pixels below the
// letterbox bar (a text: all its lines at its scale).
inline Box boxOf(const VDrawCommand& c) {
  auto x = [](float screen) { return MenuPicture::layout(screen); };
  auto y = [](float screen) { return MenuPicture::layout(screen - VantelScreenManager::sYOffset); };
  if (c.type == VDrawCommand::Type::Text) {
    VRectanglef dim;
    if (!c.font || !c.font->GetTextDimension(c.text.c_str(), dim))
      dim = VRectanglef();
    return {x(c.pos.x + dim.m_vMin.x * c.scale), y(c.pos.y + dim.m_vMin.y * c.scale),
            x(c.pos.x + dim.m_vMax.x * c.scale), y(c.pos.y + dim.m_vMax.y * c.scale)};
  }
  const VRectanglef r = c.getQuadBounds();
  return {x(r.m_vMin.x), y(r.m_vMin.y), x(r.m_vMax.x), y(r.m_vMax.y)};
}

// The one text command of the last frame that prints `text`.
inline const VDrawCommand& drawnText(const char* text) {
  const auto found = Vision::Renderer.getLastFrame().getTexts(text);
  EXPECT_EQ(found.size(), 1u) << text;
  static const VDrawCommand none;
  return found.empty() ? none : *found[0];
}

// An image as drawn, in layout pixels below the letterbox bar.
template <class Image> Box boxOf(const Image& image) {
  const float x = MenuPicture::layout(image.getDrawX());
  const float y = MenuPicture::layout(image.getDrawY() - VantelScreenManager::sYOffset);
  return {x, y, x + MenuPicture::layout(image.getSizeX()), y + MenuPicture::layout(image.getSizeY())};
}

// The first line of a text, as drawn (its alignment and scale included).
template <class Text> Box lineOf(const Text& text) {
  const float x = MenuPicture::layout(text.getDrawX() + text.lineOffsets[0]);
  const float y = MenuPicture::layout(text.getDrawY() - VantelScreenManager::sYOffset);
  return {x, y, x + MenuPicture::layout(text.getLineWidth(0) * text.getDrawScale()),
          y + MenuPicture::layout(text.lineHeight * text.getDrawScale())};
}

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
}

#define TORVALEN_MENU_PICTURE_SIZES(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Sizes, Suite, ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),     \
                           MenuPicture::sizeName)
