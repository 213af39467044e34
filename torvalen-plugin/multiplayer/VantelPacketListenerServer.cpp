#include "multiplayer/VantelPacketListenerServer.h"

#include "framework/VantelEvents.h"

VantelPacketListenerServer::VantelPacketListenerServer() {
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelPacketListenerServer::~VantelPacketListenerServer() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

void VantelPacketListenerServer::OnHandleCallback(IVisCallbackDataObject_cl*) {}
