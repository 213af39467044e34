// Help and options opened from the pause menu: leaving them with Escape
// (the back key, which is also the pause key) returns to the pause menu and
// leaves the game paused.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelUserSettingsManager.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/Options.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

namespace {

using S = VantelStates;

class OverPauseMenu : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (skipped)
      return;
    VantelUserSettingsManager::sGlobalManager = new VantelUserSettingsManager();
    static const bool screens[InGameMenu::EntryCount] = {true, true, true, true, true, true};
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    pause = std::make_unique<InGameMenu>(*box, screens);
    help = std::make_unique<HelpScreen>();
    options = std::make_unique<Options>([] {});
  }
  void TearDown() override {
    if (!skipped) {
      options.reset();
      help.reset();
      pause.reset();
      box.reset();
      destroy(VantelUserSettingsManager::sGlobalManager);
      Vantel::unpauseGame();
    }
    MenuTest::TearDown();
  }
  // A game frame with the pause menu's phase after the state delivery.
  void gameStep(float dt = 1.0f / 60.0f) {
    step(dt);
    Vantel::fireWithoutData(Vantel::VantelCallback4);
  }
  // Escape: back and the pause key in the same frame, in every block.
  void escape() {
    for (PlayerInputState& block : VantelInputManager::GlobalManager().blocks)
      block.backPressed = block.trigger13Pressed = 1.0f;
    gameStep(0.2f);
    for (PlayerInputState& block : VantelInputManager::GlobalManager().blocks)
      block = PlayerInputState();
    for (int i = 0; i < 20; ++i)
      gameStep();
  }

  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<InGameMenu> pause;
  std::unique_ptr<HelpScreen> help;
  std::unique_ptr<Options> options;
};

TEST_F(OverPauseMenu, EscapeReturnsToThePauseMenuAndTheGameStaysPaused) {
  for (S::Enum overlay : {S::HelpScreen, S::OptionsMenu}) {
    machine().resetStates({S::InGame, S::SinglePlayer});
    for (int i = 0; i < 5; ++i)
      gameStep();
    machine().setState(S::MenuVisible);
    for (int i = 0; i < 5; ++i)
      gameStep();
    ASSERT_EQ(pause->getLocalState(), InGameMenu::Paused) << overlay;
    machine().setState(overlay);
    for (int i = 0; i < 20; ++i)
      gameStep();
    ASSERT_EQ(pause->getLocalState(), InGameMenu::OverlayOver) << overlay;
    escape();
    EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::SinglePlayer, S::MenuVisible}))
        << overlay << ": " << describe(current());
    EXPECT_EQ(pause->getLocalState(), InGameMenu::Paused) << overlay;
    EXPECT_EQ(Vision::GetTimer()->GetTimeScale(), 0.0f) << overlay;
  }
}

} // namespace
