// The title screen's menu driven by scripted menu input: which entries it
// offers, Continue with and without a save that loads, quitting through the
// quit box, and the end of a network session when the title screen shows.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/app/VisionApp_cl.h"
#include "multiplayer/VantelNetworkManager.h"
#include "screens/MainMenu.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

namespace {

using S = VantelStates;

class MainMenuScreen : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (skipped)
      return;
    app = new VisionApp_cl();
    Vision::SetApplication(app);
  }
  void TearDown() override {
    if (!skipped) {
      menu.reset();
      box.reset();
      Vision::SetApplication(nullptr);
      app = nullptr;
    }
    MenuTest::TearDown();
  }
  static constexpr bool kOnlyContinueAndQuit[MainMenu::EntryCount] = {true,  false, false, false,
                                                                      false, false, false, true};
  static constexpr bool kEveryScreen[MainMenu::EntryCount] = {true, true, true, true, true, true, true, true};
  void build(const bool (&screens)[MainMenu::EntryCount] = kOnlyContinueAndQuit) {
    menu.reset();
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    menu = std::make_unique<MainMenu>(*box, screens);
  }
  // A single-player save in slot 2 at level 3, made the last used slot.
  void saveGame() {
    VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
    gProfileManager->newSlot(2, false);
    gProfileManager->currentProfile.levelId = 3;
    ASSERT_TRUE(gProfileManager->saveSlot(gProfileManager->slotFileName(2, true).AsChar()));
    gProfileManager->currentProfile.reset(1);
  }
  bool isSelected(MainMenu::Entry e) {
    const VantelMenuEntryBase* row = menu->menu.getEntry(menu->getEntryIndex(e)).GetPtr();
    return menu->menu.menu.getSelectedEntry() == row;
  }

  VSmartPtr<VisionApp_cl> app;
  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<MainMenu> menu;
};

TEST_F(MainMenuScreen, WithoutASaveOnlyTheEntriesThatLeadSomewhereAreOffered) {
  makeManager();
  build();
  enter({S::Mainmenu});
  EXPECT_EQ(menu->getLocalState(), MainMenu::Title);
  EXPECT_FALSE(menu->isEntryEnabled(MainMenu::Continue));
  EXPECT_FALSE(menu->isEntryEnabled(MainMenu::Options)); // its screen is not there
  EXPECT_TRUE(menu->isEntryEnabled(MainMenu::Quit));
  EXPECT_EQ(menu->mainBackground.color.a, 255);
  EXPECT_EQ(menu->title.color.a, 255);
  EXPECT_EQ(menu->soloBackground.color.a, 0);
}

TEST_F(MainMenuScreen, TheTitleScreenSelectsTheFirstEntryOnOffer) {
  makeManager();
  struct Case {
    bool save;
    const bool (&screens)[MainMenu::EntryCount];
    MainMenu::Entry selected;
  };
  // Cases without a save first: the save stays for the later ones.
  const Case cases[] = {
      {false, kEveryScreen, MainMenu::StartSingleplayer},
      {false, kOnlyContinueAndQuit, MainMenu::Quit},
      {true, kEveryScreen, MainMenu::Continue},
  };
  for (const Case& c : cases) {
    if (c.save)
      saveGame();
    build(c.screens);
    // The game shows the press-start screen before the title screen.
    enter({S::Mainmenu, S::PressStart});
    enter({S::Mainmenu});
    EXPECT_TRUE(isSelected(c.selected)) << c.selected;
    // Back from a sub-menu with another entry chosen, the first one is
    // selected again.
    if (c.selected != MainMenu::Quit) {
      press(&PlayerInputState::down);
      EXPECT_FALSE(isSelected(c.selected)) << c.selected;
      enter({S::OptionsMenu});
      enter({S::Mainmenu});
      EXPECT_TRUE(isSelected(c.selected)) << c.selected;
    }
  }
}

TEST_F(MainMenuScreen, ContinueIsOfferedForASaveThatLoadsAndLoadsItWhenChosen) {
  makeManager();
  saveGame();
  build();
  enter({S::Mainmenu});
  ASSERT_TRUE(menu->isEntryEnabled(MainMenu::Continue));
  // Showing the title screen loads nothing yet.
  EXPECT_EQ(gProfileManager->currentProfile.levelId, 1);
  press(&PlayerInputState::acceptPressed);
  EXPECT_EQ(gProfileManager->currentProfile.levelId, 3);
  EXPECT_EQ(gProfileManager->getCurrentSlot(), 2);
  EXPECT_TRUE(current().containsAll(
      {S::ShopKeeperLevel, S::SinglePlayer, S::ChillOutArea, S::Loading, S::Storymode}));
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getGameMode(), GameMode::Storymode);
}

TEST_F(MainMenuScreen, ADamagedOrDeletedLastSaveIsNotOffered) {
  makeManager();
  saveGame();
  std::vector<unsigned char> bytes = readStored("saves/slot2_SP.sav");
  bytes.resize(bytes.size() / 2);
  store("saves/slot2_SP.sav", bytes);
  build();
  enter({S::Mainmenu});
  EXPECT_FALSE(menu->isEntryEnabled(MainMenu::Continue));

  // Deleted while a sub-menu showed: disabled when the title returns.
  saveGame();
  enter({S::SlotSelection});
  gProfileManager->deleteSlot(2);
  enter({S::Mainmenu});
  EXPECT_FALSE(menu->isEntryEnabled(MainMenu::Continue));
}

TEST_F(MainMenuScreen, ContinueWaitsForTheGlobalProfile) {
  makeManager();
  saveGame();
  gProfileManager->globalLoaded = false;
  build();
  enter({S::Mainmenu});
  EXPECT_FALSE(menu->isEntryEnabled(MainMenu::Continue));
  EXPECT_TRUE(isSelected(MainMenu::Quit));
  Vantel::fireWithoutData(GlobalProfileLoadedCallback);
  EXPECT_TRUE(menu->isEntryEnabled(MainMenu::Continue));
  EXPECT_TRUE(isSelected(MainMenu::Continue));
}

TEST_F(MainMenuScreen, QuitAsksFirstNoReturnsYesEndsTheProgram) {
  makeManager();
  build();
  enter({S::Mainmenu});
  // Continue is disabled and the entries between have no screens: the
  // selection starts on Quit and stays there.
  for (int i = 0; i < 8; ++i)
    press(&PlayerInputState::down);
  press(&PlayerInputState::acceptPressed);
  steps(20);
  EXPECT_TRUE(current().containsAll({S::Mainmenu, S::QuitMessage}));
  EXPECT_EQ(menu->getLocalState(), MainMenu::QuitQuestion);
  EXPECT_EQ(menu->soloBackground.color.a, 255);

  press(&PlayerInputState::backPressed);
  steps(20);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu});
  EXPECT_EQ(menu->getLocalState(), MainMenu::Title);
  EXPECT_FALSE(app->WantsToQuit());

  press(&PlayerInputState::acceptPressed);
  steps(20);
  ASSERT_TRUE(current().isSet(S::QuitMessage));
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(app->WantsToQuit());
}

TEST_F(MainMenuScreen, TheTitleScreenEndsANetworkSession) {
  makeManager();
  build();
  makeNetwork();
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  enter({S::Mainmenu});
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
}

TEST_F(MainMenuScreen, BackgroundsCoverTheScreenAfterItsSizeChanged) {
  makeManager();
  build();
  enter({S::Mainmenu});
  for (const auto& size : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    ASSERT_TRUE(Vision::Video.ChangeScreenResolution(size.first, size.second, 0));
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    EXPECT_NEAR(menu->mainBackground.x, 0.0f, 1.0f) << size.first;
    EXPECT_NEAR(menu->mainBackground.getSizeX(), float(size.first), 1.0f) << size.first;
    EXPECT_NEAR(menu->soloBackground.x, 0.0f, 1.0f) << size.first;
  }
}

TEST_F(MainMenuScreen, BackgroundsFollowTheLocalStates) {
  makeManager();
  build();
  struct Case {
    VantelGlobalStates states;
    int local;
    int main, solo, title;
  };
  // As in the game, the screen starts hidden and every step draws a frame:
  // a hidden background lets go of its texture and must get it back.
  const Case cases[] = {
      {{S::Mainmenu, S::PressStart}, MainMenu::Hidden, 0, 0, 0},
      {{S::Mainmenu}, MainMenu::Title, 255, 0, 255},
      {{S::OptionsMenu}, MainMenu::SubMenu, 255, 0, 0},
      {{S::Mainmenu, S::PressStart}, MainMenu::Hidden, 0, 0, 0},
      {{S::InGame, S::HelpScreen}, MainMenu::Hidden, 0, 0, 0},
      {{S::Mainmenu, S::QuitMessage}, MainMenu::QuitQuestion, 255, 255, 0},
      {{S::Mainmenu}, MainMenu::Title, 255, 0, 255},
  };
  for (const Case& c : cases) {
    VantelStateMachine::GlobalManager().resetStates(c.states);
    for (int i = 0; i < 20; ++i) {
      step();
      frame();
    }
    EXPECT_EQ(menu->getLocalState(), c.local);
    EXPECT_EQ(menu->mainBackground.color.a, c.main) << c.local;
    EXPECT_EQ(menu->soloBackground.color.a, c.solo) << c.local;
    EXPECT_EQ(menu->title.color.a, c.title) << c.local;
    const VDrawList& drawn = frame();
    EXPECT_EQ(drawn.getVisibleQuads("textures/gui/menu_main_bg.dds").size(), c.main ? 1u : 0u) << c.local;
    EXPECT_EQ(drawn.getVisibleQuads("textures/gui/menu_bg_solo.dds").size(), c.solo ? 1u : 0u) << c.local;
  }
}

} // namespace
