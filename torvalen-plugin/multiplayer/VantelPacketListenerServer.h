#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The server-side listener of the game's control messages. The messages and
// their handling come with the network session.
class VantelPacketListenerServer : public IVisCallbackHandler_cl {
public:
  VantelPacketListenerServer();
  ~VantelPacketListenerServer() override;
  VantelPacketListenerServer(const VantelPacketListenerServer&) = delete;
  VantelPacketListenerServer& operator=(const VantelPacketListenerServer&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
