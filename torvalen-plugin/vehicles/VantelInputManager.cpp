#include "vehicles/VantelInputManager.h"

#include "framework/VantelEvents.h"

VantelInputManager* VantelInputManager::sGlobalManager = nullptr;
int VantelInputManager::sLastUsedInputDevice = 0;
VTextureObject* VantelInputManager::sLastUsedInputTexture = nullptr;

VantelInputManager::VantelInputManager() {
  using S = VantelStates;
  addStateSlot({S::SinglePlayer}, 2, 1);
  addStateSlot({S::Multiplayer}, 3, 0);
  addStateSlot({S::InGame, S::SinglePlayer}, 0, 0);
  addStateSlot({S::InGame, S::Multiplayer}, 1, 0);
  addStateSlot({S::Mainmenu}, 0, 0);
  addStateSlot({S::NetworkLobbyLAN}, 0, 0);
  addStateSlot({S::NetworkLobbyInternet}, 0, 0);
  addStateSlot({S::InGame, S::Multiplayer, S::NetworkMultiplayer}, 4, 0);
  for (S::Enum s : {S::MenuVisible, S::LevelComplete, S::DeathCamPlaying, S::PlayerDead, S::PressStart}) {
    addStateSlot({S::InGame, S::SinglePlayer, s}, 2, 0);
    addStateSlot({S::InGame, S::Multiplayer, s}, 3, 0);
  }
  Vantel::VantelCallback1.RegisterCallback(this);
  Vantel::VantelCallback2.RegisterCallback(this);
}

VantelInputManager::~VantelInputManager() {
  Vantel::VantelCallback1.DeregisterCallback(this);
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelInputManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
