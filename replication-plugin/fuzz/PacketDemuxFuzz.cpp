// Packets as VRakNetManager::ProcessPackages takes them apart: the time-stamp
// prefix, the listener, queued callbacks, object messages, data blocks and
// server times. Nothing may crash, and whatever reaches an object must lie
// inside the packet it came in.
//
// Input: one control byte, then the packet. Control bits 0-1: net type;
// bit 2: the sender is the named server; bit 3: the packet's network id is
// replaced by that of the test object, so that deliveries are reached.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tests/ReplicationTestSupport.h"
#include "FixedManager.h"
#include "engine/Vision.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/world/VisGame_cl.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace {

constexpr std::uint64_t kSender = 0x1234567887654321ull;

struct Machine : FixedManager {
  Machine() {
    entity = static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3()));
    view = static_cast<VRakNetNetworkViewComponent*>(manager.CreateNetworkViewComponent());
    entity->AddComponent(view);
    for (std::uint32_t id = 0; id < 4; ++id)
      manager.GetCallbackSenderQueue().RegisterCallback(id, &callback);
  }
  ReplicaTestEntity* entity;
  VRakNetNetworkViewComponent* view;
  VisCallback_cl callback;
};

void aimAtObject(std::vector<unsigned char>& packet, std::uint64_t networkID) {
  std::size_t at = 0;
  if (!packet.empty() && packet[0] == 27)
    at = 9;
  if (packet.size() <= at)
    return;
  std::size_t idAt = 0;
  if (packet[at] == ObjectMessage)
    idAt = at + 5;
  else if (packet[at] == DataBlockMessage)
    idAt = at + 1;
  else
    return;
  for (int i = 0; i < 8 && idAt + i < packet.size(); ++i)
    packet[idAt + i] = static_cast<unsigned char>(networkID >> (56 - 8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Machine machine;
  if (size < 1)
    return 0;
  const std::uint8_t control = data[0];
  machine.manager.SetNetType(static_cast<VNetType_e>(control & 3));
  machine.manager.m_iServerGUID = (control & 4) ? kSender : 0;
  // An exact copy, so that reading past the packet is caught.
  std::vector<unsigned char> packet(data + 1, data + size);
  if (control & 8)
    aimAtObject(packet, machine.view->GetNetworkID());
  machine.manager.dispatchPacket(packet.empty() ? nullptr : packet.data(),
                                 static_cast<unsigned>(packet.size()), kSender);

  const unsigned char* begin = packet.data();
  const unsigned char* end = begin + packet.size();
  for (const repltest::Received& r : machine.entity->received) {
    if (r.id != VRAKNET_MSG_DATABLOCK)
      continue;
    const auto* at = static_cast<const unsigned char*>(r.data);
    if (r.sender != kSender || at < begin || at + r.size > end)
      std::abort();
  }
  machine.entity->received.clear();
  return 0;
}
