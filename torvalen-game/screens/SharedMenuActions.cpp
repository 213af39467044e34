/*
 * Small menu actions that buttons run: changes to the global state machine, network session calls,
 * sound triggers and event instances, unpausing and setting the game mode. Each one keeps no state
 * beyond what its constructor stored and does its work in executeAction; those that use an
 * optional global manager do nothing without it.
 */
#include "screens/SharedMenuActions.h"

#include <stdexcept>

#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "screens/FrontEndNetwork.h"

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}
} // namespace

void VantelSetStateAction::executeAction() {
  machine().setState(state);
}

void VantelSetStatesAction::executeAction() {
  machine().setStates(states);
}

void VantelUnSetStateAction::executeAction() {
  machine().unSetState(state);
}

void VantelUnSetStatesAction::executeAction() {
  machine().unSetStates(states);
}

VantelResetStatesAction::VantelResetStatesAction(int s) : state(VantelStates::Enum(s)) {
  // Checks the state at construction, so a bad value fails when the action is built and never when
  // the button is pressed.
  if (!VantelGlobalStates::isValidState(s))
    throw std::out_of_range("invalid bitset<N> position");
}

void VantelResetStatesAction::executeAction() {
  // Replaces the whole set of states with just this one.
  machine().resetStates(VantelGlobalStates{state});
}

void VantelBackToShopAction::executeAction() {
  using S = VantelStates;
  const int mode =
      VantelPlayerManager::sGlobalManager ? VantelPlayerManager::GlobalManager().getGameMode() : 0;
  if (mode == GameMode::Storymode)
    machine().setStates({S::ShopKeeperLevel, S::ChillOutArea, S::Loading});
  else if (mode == GameMode::Freeplay)
    machine().setStates({S::ShopKeeperLevel, S::ChillOutArea, S::Loading, S::NetworkSessionAutostartShop});
  // In any mode the game and death states are cleared and the other players are told; only story
  // mode and free play also set the shop and loading states.
  machine().unSetStates({S::InGame, S::BossFight, S::MenuVisible, S::PlayerDead, S::DeathCamPlaying});
  FrontEndNetwork::sendBackToShop();
}

void VantelRestartLevelAction::executeAction() {
  FrontEndNetwork::sendRestartLevel();
}

void VantelQuitNetworkAction::executeAction() {
  FrontEndNetwork::endSession();
}

void VantelUnPauseGameAction::executeAction() {
  Vantel::unpauseGame();
}

void VantelTriggerSoundAction::executeAction() {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(eventName.AsChar(), 1.0f, nullptr);
}

VantelStartEventInstanceAction::VantelStartEventInstanceAction(VantelFMODEventInstance* i) : instance(i) {}
VantelStartEventInstanceAction::~VantelStartEventInstanceAction() = default;

void VantelStartEventInstanceAction::executeAction() {
  // A null instance makes the action do nothing.
  if (instance)
    instance->start();
}

VantelStopEventInstanceAction::VantelStopEventInstanceAction(VantelFMODEventInstance* i) : instance(i) {}
VantelStopEventInstanceAction::~VantelStopEventInstanceAction() = default;

void VantelStopEventInstanceAction::executeAction() {
  if (instance)
    instance->stop();
}

void SetGameModeAction::executeAction() {
  if (VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::GlobalManager().setGameMode(GameMode::Enum(mode));
}
