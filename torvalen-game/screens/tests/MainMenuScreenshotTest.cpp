// The title screen in a real window (software OpenGL under a private X
// server) with the game's database texts: read back from the presented
// picture and checked at a few places. Set TORVALEN_GUI_SCREENSHOTS to a
// folder to keep the pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "ProfileTestSupport.h"
#include "engine/testing/VPresentedPicture.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelTorvalenDB.h"
#include "screens/MainMenu.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/VantelLevelCompleteScreen.h"

// The software GL driver and D-Bus keep allocations until the process ends
// that the leak checker cannot name; it is off for this program. The same
// screens run with leak checking in screens_tests.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {

using S = VantelStates;

struct Picture : VPresentedPicture {
  // Pixels in the rectangle that are gold (the stars).
  int goldIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto p = at(x, y);
        n += p[0] > 200 && p[1] > 120 && p[2] < 120;
      }
    return n;
  }
  // Pixels in the rectangle whose brightness (r + g + b) exceeds `level`.
  int brightIn(int x0, int y0, int x1, int y1, int level) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto p = at(x, y);
        n += p[0] + p[1] + p[2] > level;
      }
    return n;
  }
  // The mean x of the pixels of the rectangle that are more blue than red
  // and green by `margin` (the titles' colour); -1 without any.
  float blueCentreX(int x0, int y0, int x1, int y1, int margin) const {
    double sum = 0.0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto p = at(x, y);
        if (p[2] > p[0] + margin && p[2] > p[1] + margin) {
          sum += x;
          ++n;
        }
      }
    return n ? float(sum / n) : -1.0f;
  }
};

class MainMenuPicture : public WindowedGUITest<ProfileTest> {
protected:
  void SetUp() override {
    WindowedGUITest::SetUp();
    if (skipped)
      return;
    ASSERT_NO_FATAL_FAILURE(loadGameDatabase(db));
    VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
  }
  void TearDown() override {
    menu.reset();
    box.reset();
    db.closeDatabase();
    ProfileTest::TearDown();
  }
  Picture shoot(const char* name) {
    frame();
    return VPresentedPicture::take<Picture>("TORVALEN_GUI_SCREENSHOTS", name);
  }

  VantelTorvalenDB db;
  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<MainMenu> menu;
};

TEST_F(MainMenuPicture, TitleScreenAndQuitQuestion) {
  makeManager();
  static const bool screens[MainMenu::EntryCount] = {true, true, true, true, true, true, true, true};
  box = std::make_unique<TorvalenQuitConfirmationMessage>();
  menu = std::make_unique<MainMenu>(*box, screens);
  setStates({S::Mainmenu});
  steps(60);
  const Picture title = shoot("main_menu");
  ASSERT_EQ(title.width, 1280);
  // The background fills the screen: the sky's glow above the road's end
  // is warm, its top is dark blue.
  const auto glow = title.at(640, 520);
  EXPECT_GT(glow[0], glow[2]);
  EXPECT_GT(glow[0], 90);
  const auto sky = title.at(60, 40);
  EXPECT_GT(sky[2], sky[0]);
  // The title text (layout y 55, from x 80 right of the centre) and the
  // menu rows below it (from layout y 200) put bright text on the picture.
  EXPECT_GT(title.brightIn(640, 30, 1280, 110, 400), 200);
  EXPECT_GT(title.brightIn(400, 130, 1100, 420, 450), 500);
  // The title stands centred over the entries, as the list centres them
  // (80 layout pixels right of the screen's middle).
  EXPECT_NEAR(title.blueCentreX(300, 20, 1280, 110, 80), 640.0f + 80.0f * 1280.0f / 1920.0f, 8.0f);

  setStates({S::Mainmenu, S::QuitMessage});
  steps(60);
  const Picture quit = shoot("quit_question");
  // The question's box sits in the middle of the screen.
  const auto box = quit.at(640, 360);
  const auto before = title.at(640, 360);
  EXPECT_NE(box, before);
}

TEST_F(MainMenuPicture, LevelCompleteResults) {
  VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
  info.enemyCount = 20;
  info.coinCount = 40;
  for (int i = 0; i < 4; ++i) {
    info.timeStarLimits[i] = 300.0f - 60.0f * float(i);
    info.enemyStarShares[i] = info.coinStarShares[i] = 0.25f * float(i + 1);
    info.scoreStarLimits[i] = 500.0f * float(i + 1);
  }
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  players.setCurrentLevelID(2);
  PlayerLevelState s = players.getPlayerLevelState(PlayerNumber::Player1);
  s.levelTime = 125.0f;
  s.kills = 15;
  s.coins = 40;
  s.score = 1400.0f;
  players.setPlayerLevelState(PlayerNumber::Player1, s);
  VantelLevelCompleteScreen screen;
  setStates({S::InGame});
  step();
  setStates({S::InGame, S::SinglePlayer, S::LevelComplete});
  step(); // the results start when the state arrives
  const int frames = int((screen.getRemaining() + 1.0f) * 60.0f);
  // Blue title pixels in a band of rows (the title is still fading in:
  // blue well above red and green).
  auto titleIn = [](const Picture& pic, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 340; x < 940; ++x) {
        const auto c = pic.at(x, y);
        n += c[2] > 110 && c[2] > c[0] + 60 && c[2] > c[1] + 60;
      }
    return n;
  };
  // At 0.6 s the title has popped up in the middle of the screen; by 1.5 s
  // it has moved up into its box.
  steps(36);
  const Picture popped = shoot("level_complete_title");
  EXPECT_GT(titleIn(popped, 330, 420), 500);
  EXPECT_EQ(titleIn(popped, 100, 210), 0);
  steps(54);
  const Picture risen = shoot("level_complete_box");
  EXPECT_EQ(titleIn(risen, 330, 420), 0);
  EXPECT_GT(titleIn(risen, 130, 210), 500);
  steps(frames - 90);
  const Picture p = shoot("level_complete");
  // The plate stands in the middle, the rows' stars and the rating's large
  // stars shine gold.
  const auto middle = p.at(640, 330);
  EXPECT_LT(middle[0] + middle[1] + middle[2], 300);
  EXPECT_GT(p.goldIn(640, 180, 900, 340), 100);
  EXPECT_GT(p.goldIn(480, 380, 800, 440), 300);
  // The title (blue) has moved up into its box on the plate's top edge
  // (y 130 to 210) and keeps clear of the first row (from y 212).
  int titleInBox = 0, titleInRows = 0;
  for (int y = 100; y < 260; ++y)
    for (int x = 340; x < 940; ++x) {
      const auto c = p.at(x, y);
      if (c[2] > 200 && c[0] < 150 && c[1] < 150) {
        titleInBox += y >= 130 && y < 210;
        titleInRows += y >= 212;
      }
    }
  EXPECT_GT(titleInBox, 500);
  EXPECT_EQ(titleInRows, 0);
  // Player 1's portrait has come in on the left of the plate.
  int portrait = 0;
  for (int y = 130; y < 310; ++y)
    for (int x = 140; x < 330; ++x) {
      const auto c = p.at(x, y);
      portrait += c[0] < 120 && c[1] > 150 && c[2] > 180;
    }
  EXPECT_GT(portrait, 1000);
}

} // namespace
