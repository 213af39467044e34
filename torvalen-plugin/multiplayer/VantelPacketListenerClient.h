#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

namespace RakNet {
class BitStream;
}

// The client side of the game's control messages: sends ClientCommand
// messages to the server. The handling of the server's messages comes with
// the network session.
class VantelPacketListenerClient : public IVisCallbackHandler_cl {
public:
  VantelPacketListenerClient();
  ~VantelPacketListenerClient() override;
  VantelPacketListenerClient(const VantelPacketListenerClient&) = delete;
  VantelPacketListenerClient& operator=(const VantelPacketListenerClient&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // A ClientCommandMessage without payload.
  void sendCommand(int command);
  // Sends a built message to the server (VRakNetManager's server GUID):
  // high priority, reliable ordered on ordering channel 3. Nothing without a
  // server or a running peer.
  void sendToServer(const RakNet::BitStream& stream);
};
