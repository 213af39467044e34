// The world map and the garage shop drawn in a real window (software OpenGL
// under a private X server), read back from the presented picture and
// checked at a few places. Set TORVALEN_SCREENS_SCREENSHOTS to a folder to
// keep the pictures.
#include <array>
#include <cstdlib>

#include "HubRun.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/testing/VPresentedPicture.h"
#include "framework/VantelStringLocalizationManager.h"

// The software GL driver keeps allocations until the process ends that the
// leak checker cannot name; the same screen code runs with leak checking in
// screens_tests.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {
using S = VantelStates;

struct Windowed {
  Windowed() {
    HubRun::sWindowed = true;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  }
} gWindowed;

using Picture = VPresentedPicture;

class HubScreenshots : public HubRun {
protected:
  // The frames run and draw as always but, as in a game frame that does not
  // update the screen, are not put on the window: only the pictures read
  // back are rasterised and presented.
  void SetUp() override {
    Vision::GetApplication()->SetUpdateScreen(false);
    HubRun::SetUp();
  }
  void TearDown() override {
    HubRun::TearDown();
    Vision::GetApplication()->SetUpdateScreen(true);
  }
  Picture shoot(const char* name) {
    Vision::GetApplication()->SetUpdateScreen(true);
    frames(1);
    Vision::GetApplication()->SetUpdateScreen(false);
    Picture p;
    VPresentedPicture::read(p);
    VPresentedPicture::keep("TORVALEN_SCREENS_SCREENSHOTS", name);
    return p;
  }
  // Looks at the garage from the hub scene's shop camera position.
  void lookAtShop() {
    VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
    ASSERT_NE(camera, nullptr);
    VisBaseEntity_cl* garage = Vision::Game.SearchEntity("CamPos_garage");
    ASSERT_NE(garage, nullptr);
    camera->SetPosition(garage->GetPosition());
    camera->SetRotationMatrix(garage->GetRotationMatrix());
  }
};
} // namespace

// The world map at 1280 x 720 and, after a change of the resolution, at
// 1920 x 1080. The map is 720 pixels high in the middle of the screen; it
// fills the screen's width, also when it opens on the story's last level
// at its right end, and the window's texts fit.
TEST_F(HubScreenshots, WorldMap) {
  for (int id = 1; id < 33; ++id) {
    WorldMapScore s;
    s.levelId = id;
    s.trophy = 1 + id % 4;
    s.bestTime = 60.0f + float(id);
    profiles.currentScores.push_back(s);
  }
  struct Case {
    int width, height, level;
  };
  for (const Case c :
       {Case{1280, 720, 14}, Case{1280, 720, 33}, Case{1920, 1080, 14}, Case{1920, 1080, 33}}) {
    const std::string name = "world_map_" + std::to_string(c.width) + "_level_" + std::to_string(c.level);
    SCOPED_TRACE(name);
    if (Vision::Video.GetXRes() != c.width) {
      ASSERT_TRUE(Vision::Video.ChangeScreenResolution(c.width, c.height, 0));
      Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    }
    pm().setCurrentLevelID(c.level);
    profiles.currentLevel = c.level;
    sm().resetStates({});
    frames(2);
    sm().setStates({S::ShopKeeperLevel, S::ChillOutArea});
    frames(2);
    sm().setStates({S::Map});
    frames(90);
    ASSERT_TRUE(map->built);
    const Picture p = shoot(name.c_str());
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    // Map pixels: (x, y) of the 720 rows in the middle.
    const int top = (c.height - 720) / 2;
    auto mapAt = [&](int x, int y) { return p.at(x, top + y); };
    // The map reaches both edges of the screen (no black beside it).
    for (int y : {60, 360, 660})
      for (int x : {2, c.width - 3}) {
        const auto edge = mapAt(x, y);
        EXPECT_GT(edge[0] + edge[1] + edge[2], 60) << x << "," << y;
      }
    const auto land = mapAt(c.width - 280, 600);
    EXPECT_GT(land[0] + land[1] + land[2], 150);
    // The info window on the left is dark blue-grey, and the level icons
    // that the map has scrolled under it do not show through behind its
    // result rows (no warm trophy colours there).
    const auto window = mapAt(60, 250);
    EXPECT_LT(window[0] + window[1] + window[2], 200);
    const auto& frame = *map->window;
    int warm = 0;
    for (int y = int(frame.getDrawY()) + 190; y < int(frame.getDrawY() + frame.getSizeY()) - 20; ++y)
      for (int x = int(frame.getDrawX()) + 20; x < int(frame.getDrawX() + frame.getSizeX()) - 20; ++x) {
        const auto px = p.at(x, y);
        warm += px[0] > px[2] + 5;
      }
    EXPECT_EQ(warm, 0);
    // The highlighted level's selection ring is bright yellow (a boss
    // level's orange) around its icon, on the screen.
    TorvalenWorldMapLevel* entry = map->highlightedEntry;
    ASSERT_NE(entry, nullptr);
    const float ringX = entry->selectionImage.getDrawX() + entry->selectionImage.getSizeX() * 0.5f;
    const float ringY = entry->selectionImage.getDrawY() + 6.0f;
    ASSERT_GT(ringX, 0.0f);
    ASSERT_LT(entry->selectionImage.getDrawX() + entry->selectionImage.getSizeX(), float(c.width));
    const auto ring = p.at(int(ringX), int(ringY));
    EXPECT_GT(ring[0], 180);
    EXPECT_LT(ring[2], 140);
    // The result rows in the window: each label (German, the longest) ends
    // before the widest value of its row would start (counts of three
    // digits, a six-digit score, a time), and the values end inside the
    // window.
    const char* widest[4] = {"999", "999", "999999", "99:59"};
    TorvalenWorldMapLevel::Text* values[4] = {&entry->enemiesDefeated, &entry->coinsCollected, &entry->score,
                                              &entry->bestTime};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      auto& label = *map->statLabels[i];
      label.updateLayout();
      TorvalenWorldMapLevel::Text& value = *values[i];
      value.setText(widest[i]);
      value.updateLayout();
      EXPECT_LT(label.getDrawX() + label.getLineWidth(0) + 8.0f, value.getDrawX() - value.getLineWidth(0));
      EXPECT_LT(value.getDrawX(), map->window->getDrawX() + map->window->getSizeX() - 10.0f);
    }
  }
  ASSERT_TRUE(Vision::Video.ChangeScreenResolution(1280, 720, 0));
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
}

TEST_F(HubScreenshots, GarageShop) {
  pm().setCurrentLevelID(5);
  setGold(1500);
  sm().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  frames(2);
  sm().setStates({S::Shop, S::Transitioning});
  lookAtShop();
  frames(int(60 * 1.5f) + 90);
  ASSERT_EQ(hub->shop.localState, VantelShop::PrimaryShown);
  const Picture p = shoot("garage_shop");
  ASSERT_EQ(p.width, 1280);
  // The information plate across the top left is drawn (not the sky).
  const auto plate = p.at(100, 20);
  const auto sky = p.at(1000, 30);
  EXPECT_NE(plate, sky);
  // The shelf stands in the middle of the picture: not sky coloured.
  const auto shelf = p.at(640, 360);
  EXPECT_NE(shelf, sky);

  // After a purchase, "Undo Changes" (the longer English label) stands on
  // its plate between the key's icon and the plate's end.
  VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
  hub->shop.showRevertButton(true);
  frames(60);
  const Picture undo = shoot("garage_revert");
  const TorvalenGUIButton& revert = hub->shop.revertButton;
  ASSERT_EQ(revert.label.color.a, 255);
  const float left = revert.label.getDrawX() + revert.label.lineOffsets[0];
  const float right = left + revert.label.getLineWidth(0) * revert.label.getDrawScale();
  EXPECT_GE(left, revert.icon.getDrawX() + revert.icon.getSizeX());
  EXPECT_LE(right, revert.plateLeft() + revert.plateWidth() - 12.0f * 1280.0f / 1920.0f);
  // The label is drawn: bright text on the plate.
  int bright = 0;
  for (int y = int(revert.plateTop()); y < int(revert.plateTop() + revert.plateHeight()); ++y)
    for (int x = int(left); x < int(right); ++x) {
      const auto c = undo.at(x, y);
      bright += c[0] + c[1] + c[2] > 600;
    }
  EXPECT_GT(bright, 200);
}
