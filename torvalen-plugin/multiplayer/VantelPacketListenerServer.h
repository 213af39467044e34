#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "multiplayer/RefusalLog.h"
#include "players/PlayerNumber.h"
#include "replication-plugin/IVRakNetPacketListener.h"

namespace RakNet {
class BitStream;
}

// The host's side of the control messages: handles the client's
// ClientCommandMessages and the client's departure, follows the level loads
// (the buggies are spawned once both machines have loaded) and sends
// ServerCommandMessages to the joined client.
//
// The client is not trusted: only the joined client's commands count, each
// only in the state it belongs to, and the client's data blocks and object
// messages reach only the entities it drives (its buggy), and of the data
// blocks only its controls and its body's state.
class VantelPacketListenerServer : public IVRakNetPacketListener, public IVisCallbackHandler_cl {
public:
  VantelPacketListenerServer();
  ~VantelPacketListenerServer() override;
  VantelPacketListenerServer(const VantelPacketListenerServer&) = delete;
  VantelPacketListenerServer& operator=(const VantelPacketListenerServer&) = delete;

  bool OnPacket(unsigned char messageId, std::uint64_t timeStamp, unsigned char* payload,
                std::uint32_t payloadLength, std::uint64_t senderGUID) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // A ServerCommandMessage without payload (a RakNet priority, 0 immediate
  // to 3 low).
  void sendCommand(int command, int priority);
  // ServerCommand::LevelNumber with the player manager's current level.
  void sendLevelNumber();
  // PlayerGlobalState with that player's record, or AllPlayerGlobalStates
  // with both when the number is Both; immediate priority.
  void sendPlayerGlobalState(PlayerNumber::Enum player);
  void sendPlayerLevelStates();
  // ServerCommand::PlayerDeInit with the player number, immediate priority.
  void sendPlayerDeInit(PlayerNumber::Enum player);
  // Sends a built message to the joined client: reliable ordered on
  // ordering channel 3. Nothing without a client or a running peer.
  void sendToClient(const RakNet::BitStream& stream, int priority);

  // The joined client's GUID; 0 when no client has joined.
  std::uint64_t clientGUID = 0;
  bool ownLevelLoaded = false;
  bool clientLevelLoaded = false;

private:
  // False for a data block or object message the client may not send.
  bool mayClientSpeak(unsigned char messageId, const unsigned char* payload, std::uint32_t length,
                      std::uint64_t senderGUID);
  void handleCommand(const unsigned char* payload, std::uint32_t length, std::uint64_t senderGUID);
  void onJoin(RakNet::BitStream& in, std::uint64_t senderGUID);
  // `lost`: the transport lost the connection; otherwise the client closed it.
  bool onClientLeft(bool lost);

  RefusalLog m_refusals;
};
