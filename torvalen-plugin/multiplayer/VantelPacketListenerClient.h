#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The client-side listener of the game's control messages. The messages and
// their handling come with the network session.
class VantelPacketListenerClient : public IVisCallbackHandler_cl {
public:
  VantelPacketListenerClient();
  ~VantelPacketListenerClient() override;
  VantelPacketListenerClient(const VantelPacketListenerClient&) = delete;
  VantelPacketListenerClient& operator=(const VantelPacketListenerClient&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
