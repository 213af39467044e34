// The loading screen: from global states to its pictures, the level's
// loading screens with their tips, and the continue prompt after a level
// has loaded.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "engine/core/VRandom.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelTorvalenDB.h"
#include "screens/VantelLoadingScreen.h"

namespace {

using S = VantelStates;

// Runs at 1280 x 720 with three loading screens, each one tip, in the level info: level 2 may show
// screen 1, level 3 screen 0 or 2, and level 4 only screen 7, which is not among the three. The
// screen is built last, once the level info and the manager are in place.
class LoadingScreen : public ProfileTest {
protected:
  int startWidth() const override { return 1280; }
  int startHeight() const override { return 720; }
  void SetUp() override {
    ProfileTest::SetUp();
    // When the base fixture skipped, nothing below is built.
    if (skipped)
      return;
    VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
    info.loadingScreens.resize(3);
    for (int i = 0; i < 3; ++i) {
      info.loadingScreens[i].backgroundImage = "textures/gui/loadingscreen/loadingscreen_wax.dds";
      VantelLoadingScreenText tip;
      tip.descriptionStringID = VantelLocalizedStrings::HelpInGame_Torvalen;
      // At 1280 wide the tests expect this tip anchored at 640, two thirds of 960.
      tip.posX = 960.0f;
      tip.posY = 300.0f + float(i);
      tip.alignment = 1;
      info.loadingScreens[i].texts = {tip};
    }
    info.levels[2].possibleLoadingScreens = {1};
    info.levels[3].possibleLoadingScreens = {0, 2};
    info.levels[4].possibleLoadingScreens = {7}; // not in the database
    makeManager();
    screen = std::make_unique<VantelLoadingScreen>();
  }
  void TearDown() override {
    screen.reset();
    ProfileTest::TearDown();
  }
  // Replaces every global state at once, then steps three times so the screen reacts to the new
  // set.
  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    steps(3);
  }
  // Unlike steps, each frame also fires the pre-render update; the tests use it where the continue
  // prompt's swing and its accept press are checked.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      step();
      Vantel::fireWithoutData(Vision::Callbacks.OnFrameUpdatePreRender);
    }
  }
  const VantelGlobalStates& current() { return VantelStateMachine::GlobalManager().getCurrentStates(); }
  std::unique_ptr<VantelLoadingScreen> screen;
};

TEST_F(LoadingScreen, LocalStatesFollowTheGlobalStates) {
  struct Case {
    VantelGlobalStates states;
    int local;
  };
  // Loading alone is a menu load; with InGame, or with IntroCutscene, it is a level load.
  // PressStart with InGame waits for continue, and Credits leaves the screen in its first state.
  const Case cases[] = {
      {{S::Loading}, VantelLoadingScreen::MenuLoading},
      {{S::InGame, S::Loading}, VantelLoadingScreen::LevelLoading},
      {{S::InGame, S::PressStart}, VantelLoadingScreen::WaitingForContinue},
      {{S::InGame}, VantelLoadingScreen::Running},
      {{S::Loading, S::IntroCutscene}, VantelLoadingScreen::LevelLoading},
      {{S::Mainmenu}, VantelLoadingScreen::Running},
      {{S::Credits}, VantelLoadingScreen::Initial},
  };
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(screen->getLocalState(), c.local);
  }
}

TEST_F(LoadingScreen, ALevelShowsItsLoadingScreenWithScaledTipsAndWaitsForContinue) {
  gProfileManager->currentProfile.levelId = 2;
  // Level 2 lists only screen 1, so that is the one shown.
  enter({S::InGame, S::Loading});
  EXPECT_EQ(screen->getShownDescription(), 1);
  ASSERT_EQ(screen->getTipCount(), 1);
  VantelLoadingScreen::Tip* tip = screen->getTip(0);
  EXPECT_NEAR(tip->getAnchoredX(), 640.0f, 0.01f);
  EXPECT_EQ(screen->background.color.a, 255);
  EXPECT_EQ(screen->loadingLabel.getCurrentState(), 1);
  EXPECT_FALSE(screen->isLoaded());

  // The load's end makes the continue button pressable while Loading is still set.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_TRUE(screen->isLoaded());
  EXPECT_TRUE(screen->continueButton.isPressable());
  enter({S::InGame, S::PressStart});
  frames(30);
  EXPECT_NE(screen->continueButton.baseOffsetX, 0.0f); // the prompt swings
  // Accept is pressed for exactly one frame and released, so later frames press nothing; the press
  // leaves only InGame set.
  menuInput().acceptPressed = 1.0f;
  frames(1);
  menuInput().acceptPressed = 0.0f;
  EXPECT_TRUE(current() == VantelGlobalStates{S::InGame});
  // Sixty frames let the picture fade from 255 to 0.
  frames(60);
  EXPECT_EQ(screen->getLocalState(), VantelLoadingScreen::Running);
  EXPECT_EQ(screen->background.color.a, 0);
}

// The pictures are smaller than the screen; each one covers it, centred.
TEST_F(LoadingScreen, ThePictureCoversTheScreen) {
  gProfileManager->currentProfile.levelId = 2;
  const VantelGlobalStates loads[] = {{S::Loading}, {S::InGame, S::Loading}};
  for (const VantelGlobalStates& states : loads) {
    // Main menu first, so that each load is entered afresh.
    enter({S::Mainmenu});
    enter(states);
    ASSERT_TRUE(screen->background.texture);
    // The texture is narrower than the screen, so covering it means scaling the picture up.
    EXPECT_LT(screen->background.texture->GetTextureWidth(), 1280);
    EXPECT_NEAR(screen->background.getDrawX(), 0.0f, 0.5f);
    EXPECT_NEAR(screen->background.getDrawY(), 0.0f, 0.5f);
    EXPECT_NEAR(screen->background.getSizeX(), 1280.0f, 0.5f);
    EXPECT_NEAR(screen->background.getSizeY(), 720.0f, 0.5f);
  }
}

// A scene loads inside the frame that asks for it: the label shows before
// any animation step.
TEST_F(LoadingScreen, TheLoadingLabelShowsBeforeTheLoad) {
  gProfileManager->currentProfile.levelId = 2;
  for (int local : {VantelLoadingScreen::MenuLoading, VantelLoadingScreen::LevelLoading}) {
    // Sixty steps in Running fade the label out, so the 255 below can only come from setLocalState
    // itself, with no step in between.
    screen->setLocalState(VantelLoadingScreen::Running);
    steps(60);
    EXPECT_EQ(screen->loadingLabel.label.color.a, 0);
    screen->setLocalState(local);
    EXPECT_EQ(screen->loadingLabel.label.color.a, 255) << local;
  }
}

// A start that asks for a level at once hears first of the empty scene's
// load finishing, which ends Loading: the screen waits for its continue
// while the level still loads, and the label goes once that load is over.
TEST_F(LoadingScreen, TheLabelGoesWhenTheLoadEndsAfterTheContinueShowed) {
  gProfileManager->currentProfile.levelId = 2;
  // The empty scene's load finishes first, then the level's load starts, and Loading is dropped
  // while the level still loads.
  enter({S::PressStart, S::Loading, S::IntroCutscene});
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingStarted);
  enter({S::PressStart, S::IntroCutscene});
  ASSERT_EQ(screen->getLocalState(), VantelLoadingScreen::WaitingForContinue);
  EXPECT_EQ(screen->loadingLabel.label.color.a, 255);
  // The level's own load ending is what takes the label away.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  frames(30);
  EXPECT_EQ(screen->loadingLabel.label.color.a, 0);
  EXPECT_TRUE(screen->continueButton.isPressable());
}

TEST_F(LoadingScreen, SeveralLoadingScreensArePickedAtRandom) {
  gProfileManager->currentProfile.levelId = 3;
  // A fixed seed keeps the forty picks the same on every run.
  vSrand(5);
  bool seen[3] = {};
  for (int i = 0; i < 40; ++i) {
    // Leaving Loading before each round makes every entry pick again.
    enter({S::InGame});
    enter({S::InGame, S::Loading});
    const int shown = screen->getShownDescription();
    // Checked before seen is indexed, so the index stays inside the array.
    ASSERT_TRUE(shown == 0 || shown == 2) << shown;
    seen[shown] = true;
  }
  EXPECT_TRUE(seen[0] && seen[2]);
}

TEST_F(LoadingScreen, ALoadingScreenMissingFromTheDatabaseKeepsThePicture) {
  gProfileManager->currentProfile.levelId = 2;
  enter({S::InGame, S::Loading});
  enter({S::InGame});
  gProfileManager->currentProfile.levelId = 4;
  // Only this load's warnings are kept for the check below.
  capture->warnings.clear();
  enter({S::InGame, S::Loading});
  // Level 4 asks for screen 7, which is not there; the screen picked for level 2 stays and a
  // warning names 7.
  EXPECT_EQ(screen->getShownDescription(), 1);
  EXPECT_TRUE(capture->saw("loading screen 7"));
}

TEST_F(LoadingScreen, NetworkGamesDoNotWaitForContinue) {
  gProfileManager->currentProfile.levelId = 2;
  enter({S::InGame, S::NetworkMultiplayer, S::Loading});
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  enter({S::InGame, S::NetworkMultiplayer, S::PressStart});
  frames(1);
  // In a network game PressStart is cleared within one frame, with no accept pressed.
  EXPECT_FALSE(current().isSet(S::PressStart));
}

TEST_F(LoadingScreen, AMenuLoadShowsThePlainPictureAndFadesItWhenDone) {
  enter({S::Loading});
  EXPECT_EQ(screen->background.color.a, 255);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  steps(60);
  EXPECT_EQ(screen->background.color.a, 0);
  // A menu load ends with the label back in state 0 once the picture has faded out.
  EXPECT_EQ(screen->loadingLabel.getCurrentState(), 0);
}

// The game's own loading screens at 1280 x 720 and 1920 x 1080, in English
// and German: every tip ends inside the screen and above the continue
// button, and the tips of one screen do not run into each other.
class LoadingScreenTips : public ProfileTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
  // Each case's size comes from its parameter: 1280 x 720 or 1920 x 1080.
  int startWidth() const override { return GetParam().first; }
  int startHeight() const override { return GetParam().second; }
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    // The game's real database, so every one of its loading screens is checked.
    ASSERT_NO_FATAL_FAILURE(loadGameDatabase(db));
    makeManager();
    screen = std::make_unique<VantelLoadingScreen>();
  }
  void TearDown() override {
    screen.reset();
    db.closeDatabase();
    ProfileTest::TearDown();
  }
  VantelTorvalenDB db;
  std::unique_ptr<VantelLoadingScreen> screen;
};

TEST_P(LoadingScreenTips, EveryTipEndsAboveTheContinueButton) {
  VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
  VantelStringLocalizationManager& texts = VantelStringLocalizationManager::GlobalManager();
  const int level = info.getStartingLevelID();
  gProfileManager->currentProfile.levelId = level;
  const float height = float(GetParam().second);
  int checked = 0;
  for (VantelLanguages::Enum language : {VantelLanguages::English, VantelLanguages::German}) {
    texts.changeLanguage(language);
    for (int id = 0; id < info.getLoadingScreenCount(); ++id) {
      // Screens without tips have nothing to place.
      if (info.getLoadingScreenDescription(id).texts.empty())
        continue;
      SCOPED_TRACE("loading screen " + std::to_string(id) + ", language " + std::to_string(int(language)));
      // The starting level may then show only this screen, so the check below can require it.
      info.levels[std::size_t(level)].possibleLoadingScreens = {id};
      VantelStateMachine::GlobalManager().resetStates({S::Mainmenu});
      steps(2);
      VantelStateMachine::GlobalManager().resetStates({S::InGame, S::Loading});
      steps(2);
      ASSERT_EQ(screen->getShownDescription(), id);
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
      VantelStateMachine::GlobalManager().resetStates({S::InGame, S::PressStart});
      // Forty steps let the continue button reach its place before its top is read.
      steps(40);
      const float buttonTop = screen->continueButton.plate.getDrawY();
      // A button in the upper half would make the check below meaningless.
      ASSERT_GT(buttonTop, height * 0.5f);
      float previousBottom = 0.0f;
      for (int t = 0; t < screen->getTipCount(); ++t) {
        VantelLoadingScreen::Tip& tip = *screen->getTip(t);
        // Laid out again so the drawn position and line count match the current language.
        tip.updateLayout();
        const float top = tip.getDrawY();
        // The drawn line count times the line height gives the tip's height, and the tip's bottom
        // is its top plus that height.
        const float bottom = top + float(tip.getDrawnLineCount()) * tip.lineHeight;
        EXPECT_LE(bottom, buttonTop - 4.0f) << "tip " << t << " of " << tip.getDrawnLineCount() << " lines";
        // Tips are compared in index order, so they must also run from top to bottom.
        EXPECT_GE(top, previousBottom) << "tip " << t;
        previousBottom = bottom;
        ++checked;
      }
    }
  }
  // At least one tip must have been checked, so a database without tips fails.
  EXPECT_GT(checked, 0);
}

// Each case is named after its width: 1280 or 1920.
INSTANTIATE_TEST_SUITE_P(Sizes, LoadingScreenTips,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.first); });

} // namespace
