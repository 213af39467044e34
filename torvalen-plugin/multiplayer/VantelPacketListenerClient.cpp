#include "multiplayer/VantelPacketListenerClient.h"

#include <cstdint>

#include "framework/VantelEvents.h"
#include "multiplayer/VantelMessageIds.h"
#include "net/BitStream.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
// The control messages share one ordering channel.
constexpr char kCommandChannel = 3;
} // namespace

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

void VantelPacketListenerClient::sendCommand(int command) {
  RakNet::BitStream stream(5);
  stream.Write(static_cast<unsigned char>(ClientCommandMessage));
  stream.Write(static_cast<std::int32_t>(command));
  sendToServer(stream);
}

void VantelPacketListenerClient::sendToServer(const RakNet::BitStream& stream) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  if (!net.m_pRakPeer || net.m_iServerGUID == 0)
    return;
  net.m_pRakPeer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, kCommandChannel,
                       RakNet::AddressOrGUID(RakNet::RakNetGUID(net.m_iServerGUID)), false);
}
