#include "multiplayer/VantelNetworkManager.h"

#include "framework/VantelEvents.h"

VantelNetworkManager* VantelNetworkManager::sGlobalManager = nullptr;

VantelNetworkManager::VantelNetworkManager() {
  using S = VantelStates;
  addStateSlot({S::Mainmenu}, 0, 0);
  addStateSlot({S::JoinGameScreen}, 1, 0);
  addStateSlot({S::SessionRunningScreen}, 2, 0);
  addStateSlot({S::SlotSelection}, 2, 0);
  addStateSlot({S::EndbossDead}, 3, 0);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  m_serverListener = std::make_unique<VantelPacketListenerServer>();
  m_clientListener = std::make_unique<VantelPacketListenerClient>();
}

VantelNetworkManager::~VantelNetworkManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelNetworkManager::setLocalState(int localState) {
  m_localState = localState;
}

void VantelNetworkManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
