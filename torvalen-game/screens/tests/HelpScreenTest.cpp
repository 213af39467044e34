// The help pages driven by menu input: turning pages, leaving to the pause
// menu or the main menu, and the game's pause, which holds only over a
// running game.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelTorvalenDB.h"
#include "screens/HelpScreen.h"

namespace {

using S = VantelStates;

class Help : public MenuTest {
protected:
  void TearDown() override {
    if (!skipped) {
      help.reset();
      Vantel::unpauseGame();
    }
    MenuTest::TearDown();
  }
  void build() { help = std::make_unique<HelpScreen>(); }
  // The pages with their background at full opacity.
  std::vector<int> shownPages() {
    std::vector<int> shown;
    for (std::size_t i = 0; i < help->pages.size(); ++i)
      if (help->pages[i]->background.getAlpha() > 0.0f)
        shown.push_back(int(i));
    return shown;
  }
  static float timeScale() { return Vision::GetTimer()->GetTimeScale(); }

  std::unique_ptr<HelpScreen> help;
};

TEST_F(Help, AcceptTurnsThePagesAndLeavesAfterTheLast) {
  build();
  ASSERT_EQ(help->pages.size(), std::size_t(HelpScreen::PageCount));
  enter({S::HelpScreen});
  EXPECT_EQ(help->getLocalState(), HelpScreen::Shown);
  EXPECT_EQ(shownPages(), std::vector<int>{0});
  EXPECT_EQ(help->continueButton.getCurrentState(), help->buttonShown);
  for (int page = 1; page < HelpScreen::PageCount; ++page) {
    press(&PlayerInputState::acceptPressed);
    EXPECT_EQ(shownPages(), std::vector<int>{page});
  }
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << describe(current());
  steps(20);
  EXPECT_EQ(help->getLocalState(), HelpScreen::Hidden);
  EXPECT_TRUE(shownPages().empty());
  EXPECT_EQ(help->continueButton.getCurrentState(), help->buttonHidden);
}

TEST_F(Help, BackLeavesAtOnceAndTheNextOpeningStartsOnTheFirstPage) {
  build();
  enter({S::HelpScreen});
  press(&PlayerInputState::leftMousePressed);
  press(&PlayerInputState::acceptPressed);
  ASSERT_EQ(help->getCurrentPage(), 2);
  press(&PlayerInputState::backPressed);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << describe(current());
  steps(20);
  EXPECT_TRUE(shownPages().empty()); // the last page never showed
  enter({S::HelpScreen});
  EXPECT_EQ(shownPages(), std::vector<int>{0});
}

TEST_F(Help, LeavesBackToWhereItWasOpened) {
  build();
  struct Case {
    const char* what;
    VantelGlobalStates opened;
    float PlayerInputState::*key;
    VantelGlobalStates after;
  };
  const Case cases[] = {
      {"main menu, back", {S::HelpScreen}, &PlayerInputState::backPressed, {S::Mainmenu}},
      {"pause menu, back",
       {S::InGame, S::MenuVisible, S::HelpScreen, S::DisableGUI, S::SinglePlayer},
       &PlayerInputState::backPressed,
       {S::InGame, S::MenuVisible, S::SinglePlayer}},
  };
  for (const Case& c : cases) {
    enter(c.opened);
    press(c.key);
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
  }
  // Through every page from the pause menu.
  enter({S::InGame, S::MenuVisible, S::HelpScreen});
  for (int page = 0; page < HelpScreen::PageCount; ++page)
    press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::MenuVisible})) << describe(current());
}

TEST_F(Help, KeepsARunningGamePausedButNeverPausesTheMenus) {
  build();
  // Over the main menu the game clock runs on (the credits move with it).
  enter({S::HelpScreen});
  EXPECT_EQ(timeScale(), 1.0f);
  press(&PlayerInputState::acceptPressed);
  EXPECT_EQ(timeScale(), 1.0f);
  // Over a running game the pause holds, even when something lifts it.
  enter({S::InGame, S::MenuVisible, S::HelpScreen});
  Vantel::pauseGame();
  Vantel::unpauseGame();
  step();
  EXPECT_EQ(timeScale(), 0.0f);
}

// Both control pages show "fire secondary weapon", the pad's page in a
// narrow column and the keyboard's on a wide row; the localisation cache
// holds one wrapped copy, so each page must wrap it again when it shows.
TEST_F(Help, EachPageWrapsTheTextsItSharesToItsOwnWidth) {
  VantelTorvalenDB db;
  ASSERT_NO_FATAL_FAILURE(loadGameDatabase(db));
  VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
  build();
  auto lines = [] {
    return VantelStringLocalizationManager::GlobalManager()
        .getLocalizedString(VantelLocalizedStrings::Input_FireSecondary)
        .getLineCount();
  };
  enter({S::HelpScreen});
  const int narrow = lines();
  EXPECT_GT(narrow, 1);
  press(&PlayerInputState::acceptPressed);
  ASSERT_EQ(help->getCurrentPage(), 1);
  EXPECT_EQ(lines(), 1);
  press(&PlayerInputState::backPressed);
  enter({S::HelpScreen});
  EXPECT_EQ(lines(), narrow);
  help.reset();
  db.closeDatabase();
}

} // namespace
