// The HUD and a list menu drawn in a real window (software OpenGL under a
// private X server), read back from the presented picture and checked at a
// few places. Set TORVALEN_GUI_SCREENSHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GUITestSupport.h"
#include "engine/testing/VPresentedPicture.h"
#include "players/VantelPlayerManager.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelTorvalenMenu.h"

// The software GL driver and D-Bus keep allocations until the process ends
// that the leak checker cannot name; it is off for this program. The same
// toolkit code runs with leak checking in gui_tests.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

class Screenshots : public WindowedGUITest<> {
protected:
  VPresentedPicture shoot(const char* name) {
    frame();
    return VPresentedPicture::take("TORVALEN_GUI_SCREENSHOTS", name);
  }
};

TEST_F(Screenshots, HUDOverTheLevel) {
  VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
  VantelInGameGUI::sGlobalManager = new VantelInGameGUI();
  VantelInGameGUI& hud = VantelInGameGUI::GlobalManager();
  hud.init();
  PlayerLevelState s;
  s.healthFraction = 0.7f;
  s.torvalenFraction = 0.45f;
  s.score = 48210;
  s.gold = 1375;
  VantelPlayerManager::GlobalManager().setPlayerLevelState(PlayerNumber::Player1, s);
  VantelPlayerManager::GlobalManager().setMaximumProgress(0.4f);
  hud.addCheckpointMarker(0.25f);
  hud.addCheckpointMarker(0.75f);
  setStates({VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::BossFight});
  steps(200);
  const VPresentedPicture p = shoot("hud");
  ASSERT_EQ(p.width, 1280);
  // The health bar (x 5..25 at 1280 wide, scaled by 2/3) is red where it is
  // filled and the panel is dark beside the gauge.
  const auto health = p.at(int(15 * 2.0f / 3), int((120 + 0.3f * 174 + 60) * 2.0f / 3));
  EXPECT_GT(health[0], 150);
  EXPECT_LT(health[1], 120);
  const auto torvalen = p.at(int(38 * 2.0f / 3), int(280 * 2.0f / 3));
  EXPECT_GT(torvalen[1], 120);
  // The boss bar's red fill in the top centre.
  const auto boss = p.at(640 - 60, int((10 + 44) * 2.0f / 3));
  EXPECT_GT(boss[0], 150);
  delete VantelInGameGUI::sGlobalManager;
  VantelInGameGUI::sGlobalManager = nullptr;
  delete VantelPlayerManager::sGlobalManager;
  VantelPlayerManager::sGlobalManager = nullptr;
}

TEST_F(Screenshots, ListMenu) {
  VantelTorvalenMenu list;
  list.init("textures/gui/menu_ingame.dds", 250, ScreenEdge::Top, 0);
  list.addMenuVisibleGlobalState({VantelStates::Mainmenu});
  for (const char* row : {"Continue", "Restart level", "Options", "Main menu"})
    list.addMenuEntry(VantelLocalizedStrings::ERR_StringID, 0, row, 0, 0, VantelFont::Small, VString());
  list.setActive(true);
  setStates({VantelStates::Mainmenu});
  steps(60);
  const VPresentedPicture p = shoot("list_menu");
  // The highlight bar behind the first row (y 275 + 36 in layout pixels) is
  // bright and blue-green in the middle; the panel beside the rows is dark.
  const auto bar = p.at(640, int((275 + 36) * 2.0f / 3));
  EXPECT_GT(bar[2], 150);
  EXPECT_GT(bar[1], 120);
  const auto panel = p.at(640, int((275 + 70 * 3 + 60) * 2.0f / 3) + 40);
  EXPECT_LT(panel[0], 80);
  EXPECT_LT(panel[2], 90);
}
