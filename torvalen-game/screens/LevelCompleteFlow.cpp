/*
 * Decides where the game goes after a level's results. The outro's completion does nothing; story
 * mode moves to the next act's shop hub or to the end slideshow over the main menu; free play
 * loads the world map. Every non-outro path ends by clearing InGame, BossFight and LevelComplete.
 */
#include "screens/LevelCompleteFlow.h"

#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/TorvalenPlayerProfileManager.h"

void moveOnAfterLevelComplete(const VantelLevelCompleteCallbackDataObject& complete) {
  if (complete.isOutro)
    return;
  using S = VantelStates;
  VantelStateMachine& states = VantelStateMachine::GlobalManager();
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // Without a player manager the mode is 0, and the mode branches run only if 0 equals one of the
  // compared modes.
  const int mode = players ? int(players->getGameMode()) : 0;
  if (mode == GameMode::Storymode && gProfileManager) {
    if (gProfileManager->advanceToNextLevel()) {
      // The shop hub of the next act.
      states.setStates({S::ShopKeeperLevel, S::ChillOutArea, S::Loading});
      states.unSetStates({S::Cutscene, S::BossFight, S::DisableGUI});
    } else {
      // The story is over: the end slideshow runs over the main menu.
      states.resetStates({S::Mainmenu, S::EndSlideshow});
    }
  } else if (mode == GameMode::Freeplay && players) {
    const int current = players->getCurrentLevelID();
    const VantelLevelDescription* level = findLevel(current);
    const VantelLevelDescription* furthest =
        gProfileManager ? findLevel(gProfileManager->globalProfile.levelId) : nullptr;
    // The current level advances only when the furthest level reached lies past it. Example:
    // furthest number 5 and current 3 set the current level to level 3's following level, while
    // replaying the furthest level leaves the current level as it is.
    if (level && furthest &&
        VantelLevelInfoManager::getGlobalLevelNumber(*furthest) >
            VantelLevelInfoManager::getGlobalLevelNumber(*level))
      players->setCurrentLevelID(level->followingLevelId);
    // Back to the world map in the shop hub.
    states.setStates({S::ShopKeeperLevel, S::Map, S::Loading});
    states.unSetStates({S::Cutscene, S::BossFight, S::DisableGUI});
  }
  states.unSetStates({S::InGame, S::BossFight, S::LevelComplete});
}
