/*
 * Rebuilds objects another machine constructs here: AllocReplica reads the construction data
 * through a VRakNetArchiveUse into a fresh view marked not authoritative. The view goes back to
 * the replica manager only when ReplicateObject accepted the data.
 */
#include "replication-plugin/VRM3Connection.h"

#include "engine/io/VArchive.h"
#include "engine/profiling/VProfilingScope.h"
#include "net/BitStream.h"
#include "replication-plugin/VRakNetArchiveUse.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"
#include "replication-plugin/VRakNetProfiling.h"

RakNet::Replica3* VRM3Connection::AllocReplica(RakNet::BitStream* allocationIdBitstream,
                                               RakNet::ReplicaManager3*) {
  VProfilingScope profile(VRakNetProfiling::id(VRakNetProfiling::RECEIVE_FULL_OBJECT_REPLICA));
  if (!allocationIdBitstream)
    return nullptr;
  VRakNetArchiveUse use(*allocationIdBitstream, "replica construction");
  auto* view = new VRakNetNetworkViewComponent();
  view->SetNetworkFlag(IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE);
  const bool made = view->ReplicateObject(use.archive());
  // Closed before the result is checked, so the archive is given back on both paths.
  use.close();
  if (!made) {
    delete view; // nobody took it
    return nullptr;
  }
  return view; // its owner holds it
}
