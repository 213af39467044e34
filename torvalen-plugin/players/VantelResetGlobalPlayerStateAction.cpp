/*
 * Resets the player manager's global state, and does nothing without a global manager.
 */
#include "players/VantelResetGlobalPlayerStateAction.h"

#include "players/VantelPlayerManager.h"

void VantelResetGlobalPlayerStateAction::executeAction() {
  if (VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::sGlobalManager->resetGlobalState();
}
