/*
 * Gives Replica3 its default answers to the replica manager's queries, plus the ready-made rule
 * sets for server-authoritative, peer-to-peer and connection-loss cases. The peer-to-peer rules
 * depend on createdHere, which compares the replica's creator with the attached peer's own GUID.
 * They therefore only answer yes once the replica is referenced by a manager whose peer is
 * attached. The pop rules compare the dropped connection with either source_ or creator_, fields
 * the manager fills when it references or receives the replica.
 */
#include "net/Replica3.h"

#include "net/Connection_RM3.h"
#include "net/RakPeerInterface.h"
#include "net/ReplicaManager3.h"

namespace RakNet {

namespace {
// False whenever the replica has no manager or the manager has no peer, so an unattached replica
// is treated as another system's.
bool createdHere(const Replica3& replica) {
  const ReplicaManager3* manager = replica.replicaManager();
  return manager != nullptr && manager->peer() != nullptr &&
         replica.creatingSystemGuid() == manager->peer()->GetMyGUID();
}
} // namespace

Replica3::~Replica3() {
  if (manager_ != nullptr) {
    // Removes the replica from the manager's list and from every connection link, so no pass
    // touches it after deletion.
    manager_->Dereference(this);
  }
}

RM3DestructionState Replica3::QueryDestruction(Connection_RM3*, ReplicaManager3*) {
  return RM3DS_DO_NOT_QUERY_DESTRUCTION;
}

bool Replica3::QueryRelayDestruction(Connection_RM3*) {
  return true;
}
void Replica3::SerializeConstructionExisting(BitStream*, Connection_RM3*) {}
void Replica3::DeserializeConstructionExisting(BitStream*, Connection_RM3*) {}
void Replica3::SerializeDestruction(BitStream*, Connection_RM3*) {}
bool Replica3::DeserializeDestruction(BitStream*, Connection_RM3*) {
  return true;
}
void Replica3::OnPoppedConnection(Connection_RM3*) {}
void Replica3::OnUserReplicaPreSerializeTick() {}

RM3ConstructionState Replica3::QueryConstruction_ServerConstruction(Connection_RM3*, bool isThisTheServer) {
  return isThisTheServer ? RM3CS_SEND_CONSTRUCTION : RM3CS_NEVER_CONSTRUCT;
}

bool Replica3::QueryRemoteConstruction_ServerConstruction(Connection_RM3*, bool isThisTheServer) {
  return !isThisTheServer;
}

RM3QuerySerializationResult Replica3::QuerySerialization_ServerSerializable(Connection_RM3*,
                                                                            bool isThisTheServer) {
  return isThisTheServer ? RM3QSR_CALL_SERIALIZE : RM3QSR_NEVER_CALL_SERIALIZE;
}

RM3ConstructionState Replica3::QueryConstruction_PeerToPeer(Connection_RM3*, Replica3P2PMode) {
  return createdHere(*this) ? RM3CS_SEND_CONSTRUCTION : RM3CS_NEVER_CONSTRUCT;
}

bool Replica3::QueryRemoteConstruction_PeerToPeer(Connection_RM3*) {
  return true;
}

RM3QuerySerializationResult Replica3::QuerySerialization_PeerToPeer(Connection_RM3*, Replica3P2PMode) {
  return createdHere(*this) ? RM3QSR_CALL_SERIALIZE : RM3QSR_NEVER_CALL_SERIALIZE;
}

RM3ActionOnPopConnection
Replica3::QueryActionOnPopConnection_Client(Connection_RM3* droppedConnection) const {
  // A client keys on source_, the connection the replica was received from, while the server and
  // peer variants below key on creator_.
  return droppedConnection != nullptr && source_ == droppedConnection->GetRakNetGUID()
             ? RM3AOPC_DELETE_REPLICA
             : RM3AOPC_DO_NOTHING;
}

RM3ActionOnPopConnection
Replica3::QueryActionOnPopConnection_Server(Connection_RM3* droppedConnection) const {
  return droppedConnection != nullptr && creator_ == droppedConnection->GetRakNetGUID()
             ? RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION
             : RM3AOPC_DO_NOTHING;
}

RM3ActionOnPopConnection
Replica3::QueryActionOnPopConnection_PeerToPeer(Connection_RM3* droppedConnection) const {
  return droppedConnection != nullptr && creator_ == droppedConnection->GetRakNetGUID()
             ? RM3AOPC_DELETE_REPLICA
             : RM3AOPC_DO_NOTHING;
}

void Replica3::BroadcastDestruction() {
  if (manager_ != nullptr) {
    // Sends the destruction to the connections holding the replica and drops those links; the
    // replica itself stays referenced until it is dereferenced or destroyed.
    manager_->broadcastDestruction(this, UNASSIGNED_RAKNET_GUID);
  }
}

} // namespace RakNet
