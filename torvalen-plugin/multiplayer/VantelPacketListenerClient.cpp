#include "multiplayer/VantelPacketListenerClient.h"

#include "framework/VantelEvents.h"

VantelPacketListenerClient::VantelPacketListenerClient() {
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelPacketListenerClient::~VantelPacketListenerClient() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

void VantelPacketListenerClient::OnHandleCallback(IVisCallbackDataObject_cl*) {}
