#pragma once
// What both packet listeners reach while handling control messages: the
// global states and the managers, each possibly absent (tests, shutdown).
#include "framework/VantelGlobalStates.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelPlayerManager.h"

namespace ControlMessageSupport {

// The control messages share one ordering channel.
constexpr char kCommandChannel = 3;

inline VantelStateMachine* states() {
  return VantelStateMachine::sGlobalManager;
}
inline bool isStateSet(VantelStates::Enum s) {
  return states() && states()->isStateSet(s);
}
inline void setState(VantelStates::Enum s) {
  if (states())
    states()->setState(s);
}
inline void unSetState(VantelStates::Enum s) {
  if (states())
    states()->unSetState(s);
}
inline VantelNetworkManager* manager() {
  return VantelNetworkManager::sGlobalManager;
}
inline VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

} // namespace ControlMessageSupport
