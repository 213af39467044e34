// Replica data from another machine as the plug-in reads it: the
// construction data that rebuild an object (VRM3Connection::AllocReplica)
// and the updates of its synchronisation groups (Deserialize). Nothing may
// crash or leak, whatever the bytes.
//
// Input: one control byte, then the data. Mode (control % 3): 0 the data are
// construction data; 1 the data are an update for an object with three
// groups; 2 the construction data of a real object, with the data applied as
// (position, xor) pairs.

#include <cstdint>
#include <vector>

#include "../tests/ReplicationTestSupport.h"
#include "FixedManager.h"
#include "engine/Vision.h"
#include "engine/world/VisGame_cl.h"
#include "net/BitStream.h"
#include "net/DeserializeParameters.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRM3Connection.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace {

struct Machine : FixedManager {
  VRM3Connection connection{RakNet::SystemAddress("127.0.0.1", 1), RakNet::RakNetGUID(42)};
  repltest::ScriptedGroup a{1}, b{2}, c{3};
};

ReplicaTestEntity* spawnWithView(VRakNetManager& manager, VRakNetNetworkViewComponent*& view) {
  auto* entity =
      static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3(1, 2, 3)));
  view = static_cast<VRakNetNetworkViewComponent*>(manager.CreateNetworkViewComponent());
  entity->AddComponent(view);
  return entity;
}

void construct(Machine& machine, const std::vector<unsigned char>& bytes) {
  RakNet::BitStream allocation;
  allocation.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  machine.connection.AllocReplica(&allocation, machine.manager.m_pReplicaManager);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Machine machine;
  if (size < 1)
    return 0;
  const std::vector<unsigned char> input(data + 1, data + size);
  switch (data[0] % 3) {
  case 0:
    construct(machine, input);
    break;
  case 1: {
    VRakNetNetworkViewComponent* view = nullptr;
    ReplicaTestEntity* entity = spawnWithView(machine.manager, view);
    entity->RemoveComponent(view);
    entity->groups = {&machine.a, &machine.b, &machine.c};
    view = static_cast<VRakNetNetworkViewComponent*>(machine.manager.CreateNetworkViewComponent());
    entity->AddComponent(view);
    RakNet::DeserializeParameters update;
    update.bitstreamWrittenTo[0] = true;
    update.serializationBitstream[0].Write(reinterpret_cast<const char*>(input.data()),
                                           static_cast<unsigned>(input.size()));
    view->Deserialize(&update);
    entity->RemoveAllComponents(); // the groups stay alive; the view goes
    for (repltest::ScriptedGroup* group : {&machine.a, &machine.b, &machine.c})
      group->readTags.clear();
    break;
  }
  default: {
    VRakNetNetworkViewComponent* view = nullptr;
    spawnWithView(machine.manager, view);
    RakNet::BitStream allocation;
    view->WriteAllocationID(nullptr, &allocation);
    std::vector<unsigned char> bytes(allocation.GetData(),
                                     allocation.GetData() + allocation.GetNumberOfBytesUsed());
    for (std::size_t i = 0; i + 1 < input.size() && !bytes.empty(); i += 2)
      bytes[input[i] % bytes.size()] ^= input[i + 1];
    construct(machine, bytes);
    break;
  }
  }
  Vision::DeInitWorld();
  return 0;
}
