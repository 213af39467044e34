// The loading screen: from global states to its pictures, the level's
// loading screens with their tips, and the continue prompt after a level
// has loaded.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "engine/core/VRandom.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "screens/VantelLoadingScreen.h"

namespace {

using S = VantelStates;

class LoadingScreen : public ProfileTest {
protected:
  int startWidth() const override { return 1280; }
  int startHeight() const override { return 720; }
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
    info.loadingScreens.resize(3);
    for (int i = 0; i < 3; ++i) {
      info.loadingScreens[i].backgroundImage = "textures/gui/loadingscreen/loadingscreen_wax.dds";
      VantelLoadingScreenText tip;
      tip.descriptionStringID = VantelLocalizedStrings::HelpInGame_Torvalen;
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
  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    steps(3);
  }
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
  enter({S::InGame, S::Loading});
  EXPECT_EQ(screen->getShownDescription(), 1);
  ASSERT_EQ(screen->getTipCount(), 1);
  VantelLoadingScreen::Tip* tip = screen->getTip(0);
  EXPECT_NEAR(tip->getAnchoredX(), 640.0f, 0.01f);
  EXPECT_EQ(screen->background.color.a, 255);
  EXPECT_EQ(screen->loadingLabel.getCurrentState(), 1);
  EXPECT_FALSE(screen->isLoaded());

  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_TRUE(screen->isLoaded());
  EXPECT_TRUE(screen->continueButton.isPressable());
  enter({S::InGame, S::PressStart});
  frames(30);
  EXPECT_NE(screen->continueButton.baseOffsetX, 0.0f); // the prompt swings
  menuInput().acceptPressed = 1.0f;
  frames(1);
  menuInput().acceptPressed = 0.0f;
  EXPECT_TRUE(current() == VantelGlobalStates{S::InGame});
  frames(60);
  EXPECT_EQ(screen->getLocalState(), VantelLoadingScreen::Running);
  EXPECT_EQ(screen->background.color.a, 0);
}

// The pictures are smaller than the screen; each one covers it, centred.
TEST_F(LoadingScreen, ThePictureCoversTheScreen) {
  gProfileManager->currentProfile.levelId = 2;
  const VantelGlobalStates loads[] = {{S::Loading}, {S::InGame, S::Loading}};
  for (const VantelGlobalStates& states : loads) {
    enter({S::Mainmenu});
    enter(states);
    ASSERT_TRUE(screen->background.texture);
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
    screen->setLocalState(VantelLoadingScreen::Running);
    steps(60);
    EXPECT_EQ(screen->loadingLabel.label.color.a, 0);
    screen->setLocalState(local);
    EXPECT_EQ(screen->loadingLabel.label.color.a, 255) << local;
  }
}

TEST_F(LoadingScreen, SeveralLoadingScreensArePickedAtRandom) {
  gProfileManager->currentProfile.levelId = 3;
  vSrand(5);
  bool seen[3] = {};
  for (int i = 0; i < 40; ++i) {
    enter({S::InGame});
    enter({S::InGame, S::Loading});
    const int shown = screen->getShownDescription();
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
  capture->warnings.clear();
  enter({S::InGame, S::Loading});
  EXPECT_EQ(screen->getShownDescription(), 1);
  EXPECT_TRUE(capture->saw("loading screen 7"));
}

TEST_F(LoadingScreen, NetworkGamesDoNotWaitForContinue) {
  gProfileManager->currentProfile.levelId = 2;
  enter({S::InGame, S::NetworkMultiplayer, S::Loading});
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  enter({S::InGame, S::NetworkMultiplayer, S::PressStart});
  frames(1);
  EXPECT_FALSE(current().isSet(S::PressStart));
}

TEST_F(LoadingScreen, AMenuLoadShowsThePlainPictureAndFadesItWhenDone) {
  enter({S::Loading});
  EXPECT_EQ(screen->background.color.a, 255);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  steps(60);
  EXPECT_EQ(screen->background.color.a, 0);
  EXPECT_EQ(screen->loadingLabel.getCurrentState(), 0);
}

} // namespace
