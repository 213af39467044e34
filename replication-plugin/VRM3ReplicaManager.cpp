/*
 * Supplies the replica manager with VRM3Connection objects that it creates and deletes itself, and
 * looks views up through network-id manager 0.
 */
#include "replication-plugin/VRM3ReplicaManager.h"

#include "net/NetworkIDManager.h"
#include "replication-plugin/VRM3Connection.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

RakNet::Connection_RM3* VRM3ReplicaManager::AllocConnection(const RakNet::SystemAddress& systemAddress,
                                                            RakNet::RakNetGUID rakNetGUID) const {
  return new VRM3Connection(systemAddress, rakNetGUID);
}

void VRM3ReplicaManager::DeallocConnection(RakNet::Connection_RM3* connection) const {
  delete connection;
}

VRakNetNetworkViewComponent*
VRM3ReplicaManager::GetVRakNetViewComponentByNetworkID(std::uint64_t networkID) const {
  RakNet::NetworkIDManager* ids = GetNetworkIDManager(0);
  if (!ids)
    return nullptr;
  auto* view = dynamic_cast<VRakNetNetworkViewComponent*>(ids->findObject(networkID));
  // An id held by a view of another replica manager, or by an object that is not a view, gives
  // null.
  return view && view->replicaManager() == this ? view : nullptr;
}
