#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"
#include "multiplayer/RefusalLog.h"
#include "players/PlayerNumber.h"
#include "replication-plugin/IVRakNetPacketListener.h"

namespace RakNet {
class BitStream;
}

// The joined machine's side of the control messages: handles the host's
// ServerCommandMessages and the host's departure, tells the host when a
// level has loaded and sends ClientCommandMessages to it. Only the server's
// connection counts: another connection's messages and departure are
// ignored.
class VantelPacketListenerClient : public IVRakNetPacketListener, public IVisCallbackHandler_cl {
public:
  VantelPacketListenerClient();
  ~VantelPacketListenerClient() override;
  VantelPacketListenerClient(const VantelPacketListenerClient&) = delete;
  VantelPacketListenerClient& operator=(const VantelPacketListenerClient&) = delete;

  bool OnPacket(unsigned char messageId, std::uint64_t timeStamp, unsigned char* payload,
                std::uint32_t payloadLength, std::uint64_t senderGUID) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // A ClientCommandMessage without payload.
  void sendCommand(int command);
  // ClientCommand::Join with the player's name.
  void sendJoin(const char* playerName);
  // ClientCommand::PlayerGlobalState with player 2's record (this machine's
  // player).
  void sendPlayerGlobalState();
  // Sends a built message to the server (VRakNetManager's server GUID):
  // high priority, reliable ordered on ordering channel 3. Nothing without a
  // server or a running peer.
  void sendToServer(const RakNet::BitStream& stream);

  // Spawns a networked buggy the host announced and gives its network view
  // the host's network id.
  void spawnNetworkBuggy(PlayerNumber::Enum player, std::uint64_t networkId, const hkvVec3& position,
                         const hkvVec3& orientation, bool flag);

private:
  void handleCommand(const unsigned char* payload, std::uint32_t length);
  void spawnNetworkPrefab(const char* file, const hkvVec3& position, const hkvVec3& orientation,
                          std::uint64_t networkId);

  // This machine's pause waits under the host's (both paused at once).
  bool ownPauseYielded = false;
  RefusalLog m_refusals;
};
