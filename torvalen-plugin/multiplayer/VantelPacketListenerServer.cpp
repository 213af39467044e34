#include "multiplayer/VantelPacketListenerServer.h"

#include "framework/VantelEvents.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "net/BitStream.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
// The control messages share one ordering channel.
constexpr char kCommandChannel = 3;
} // namespace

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

void VantelPacketListenerServer::sendCommand(int command, int priority) {
  RakNet::BitStream stream(5);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(command));
  sendToClient(stream, priority);
}

void VantelPacketListenerServer::sendPlayerDeInit(PlayerNumber::Enum player) {
  RakNet::BitStream stream(9);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(ServerCommand::PlayerDeInit));
  stream.Write(static_cast<std::int32_t>(player));
  sendToClient(stream, IMMEDIATE_PRIORITY);
}

void VantelPacketListenerServer::sendToClient(const RakNet::BitStream& stream, int priority) {
  RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
  if (!peer || clientGUID == 0)
    return;
  peer->Send(&stream, static_cast<PacketPriority>(priority), RELIABLE_ORDERED, kCommandChannel,
             RakNet::AddressOrGUID(RakNet::RakNetGUID(clientGUID)), false);
}
