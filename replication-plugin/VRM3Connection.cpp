#include "replication-plugin/VRM3Connection.h"

#include "engine/io/VArchive.h"
#include "net/BitStream.h"
#include "replication-plugin/VRakNetArchiveUse.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

RakNet::Replica3* VRM3Connection::AllocReplica(RakNet::BitStream* allocationIdBitstream,
                                               RakNet::ReplicaManager3*) {
  if (!allocationIdBitstream)
    return nullptr;
  VRakNetArchiveUse use(*allocationIdBitstream, "replica construction");
  auto* view = new VRakNetNetworkViewComponent();
  view->SetNetworkFlag(IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE);
  const bool made = view->ReplicateObject(use.archive());
  use.close();
  if (!made) {
    delete view; // nobody took it
    return nullptr;
  }
  return view; // its owner holds it
}
