#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "players/PlayerNumber.h"

namespace RakNet {
class BitStream;
}

// The server side of the game's control messages: sends ServerCommand
// messages to the joined client. The handling of the client's messages
// comes with the network session.
class VantelPacketListenerServer : public IVisCallbackHandler_cl {
public:
  VantelPacketListenerServer();
  ~VantelPacketListenerServer() override;
  VantelPacketListenerServer(const VantelPacketListenerServer&) = delete;
  VantelPacketListenerServer& operator=(const VantelPacketListenerServer&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // A ServerCommandMessage without payload (a RakNet priority, 0 immediate
  // to 3 low).
  void sendCommand(int command, int priority);
  // ServerCommand::PlayerDeInit with the player number, immediate priority.
  void sendPlayerDeInit(PlayerNumber::Enum player);
  // Sends a built message to the joined client: reliable ordered on
  // ordering channel 3. Nothing without a client or a running peer.
  void sendToClient(const RakNet::BitStream& stream, int priority);

  // The joined client's GUID; 0 when no client has joined.
  std::uint64_t clientGUID = 0;
  bool ownLevelLoaded = false;
  bool clientLevelLoaded = false;
};
