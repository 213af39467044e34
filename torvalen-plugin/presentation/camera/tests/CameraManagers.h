#pragma once
// The managers the camera manager works with: a test's menu timer, state
// machine, sector map and player manager made the game's, with a camera
// manager of its own, and taken back.
#include "engine/core/VSmartPtr.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "presentation/camera/VantelCameraManager.h"

inline void installCameraManagers(VSmartPtr<VDefaultTimer>& timer, VantelStateMachine& states,
                                  VantelSectorMapper& sectors, VantelPlayerManager& players) {
  timer = new VDefaultTimer(true);
  Vantel::MenuTimer = timer;
  VantelStateMachine::sGlobalManager = &states;
  VantelSectorMapper::sGlobalManager = &sectors;
  VantelPlayerManager::sGlobalManager = &players;
  VantelCameraManager::sGlobalManager = new VantelCameraManager();
}

inline void uninstallCameraManagers(VSmartPtr<VDefaultTimer>& timer) {
  delete VantelCameraManager::sGlobalManager;
  VantelCameraManager::sGlobalManager = nullptr;
  VantelPlayerManager::sGlobalManager = nullptr;
  VantelSectorMapper::sGlobalManager = nullptr;
  VantelStateMachine::sGlobalManager = nullptr;
  Vantel::MenuTimer = nullptr;
  timer = nullptr;
}
