#pragma once
// An object the replica manager constructs, updates and destroys on other
// systems. The game implements the pure virtuals; the rule variants below
// answer the queries for the usual session layouts.

#include "net/BitStream.h"
#include "net/DeserializeParameters.h"
#include "net/NetworkIDObject.h"
#include "net/RakNetGUID.h"
#include "net/ReplicaEnums.h"
#include "net/SerializeParameters.h"

namespace RakNet {

class Connection_RM3;
class ReplicaManager3;

class Replica3 : public NetworkIDObject {
public:
  Replica3() = default;
  // Leaves the replica manager without telling other systems.
  ~Replica3() override;

  // What the receiving Connection_RM3::AllocReplica needs to create the object.
  virtual void WriteAllocationID(Connection_RM3* destinationConnection,
                                 BitStream* allocationIdBitstream) const = 0;
  virtual RM3ConstructionState QueryConstruction(Connection_RM3* destinationConnection,
                                                 ReplicaManager3* replicaManager3) = 0;
  virtual RM3DestructionState QueryDestruction(Connection_RM3* destinationConnection,
                                               ReplicaManager3* replicaManager3);
  // Whether a construction (or link) from that connection is accepted.
  virtual bool QueryRemoteConstruction(Connection_RM3* sourceConnection) = 0;
  // Whether a received destruction is passed on to the other connections.
  virtual bool QueryRelayDestruction(Connection_RM3* sourceConnection);
  virtual void SerializeConstruction(BitStream* constructionBitstream,
                                     Connection_RM3* destinationConnection) = 0;
  // False refuses the new replica (it is deallocated).
  virtual bool DeserializeConstruction(BitStream* constructionBitstream,
                                       Connection_RM3* sourceConnection) = 0;
  // Data sent with a link of an object that exists on both systems.
  virtual void SerializeConstructionExisting(BitStream* constructionBitstream,
                                             Connection_RM3* destinationConnection);
  virtual void DeserializeConstructionExisting(BitStream* constructionBitstream,
                                               Connection_RM3* sourceConnection);
  virtual void SerializeDestruction(BitStream* destructionBitstream, Connection_RM3* destinationConnection);
  // False keeps the replica although its destruction arrived.
  virtual bool DeserializeDestruction(BitStream* destructionBitstream, Connection_RM3* sourceConnection);
  virtual RM3ActionOnPopConnection QueryActionOnPopConnection(Connection_RM3* droppedConnection) const = 0;
  virtual void OnPoppedConnection(Connection_RM3* droppedConnection);
  // Deletes the object (a remote destruction or a pop action asked for it).
  virtual void DeallocReplica(Connection_RM3* sourceConnection) = 0;
  virtual RM3QuerySerializationResult QuerySerialization(Connection_RM3* destinationConnection) = 0;
  virtual void OnUserReplicaPreSerializeTick();
  virtual RM3SerializationResult Serialize(SerializeParameters* serializeParameters) = 0;
  virtual void Deserialize(DeserializeParameters* deserializeParameters) = 0;

  // Server-authoritative sessions: only the server constructs and serialises;
  // a client accepts constructions and updates from the server only.
  virtual RM3ConstructionState QueryConstruction_ServerConstruction(Connection_RM3* destinationConnection,
                                                                    bool isThisTheServer);
  virtual bool QueryRemoteConstruction_ServerConstruction(Connection_RM3* sourceConnection,
                                                          bool isThisTheServer);
  virtual RM3QuerySerializationResult
  QuerySerialization_ServerSerializable(Connection_RM3* destinationConnection, bool isThisTheServer);
  // Peer to peer, one owner: the creating system constructs and serialises.
  virtual RM3ConstructionState QueryConstruction_PeerToPeer(Connection_RM3* destinationConnection,
                                                            Replica3P2PMode p2pMode = R3P2PM_SINGLE_OWNER);
  virtual bool QueryRemoteConstruction_PeerToPeer(Connection_RM3* sourceConnection);
  virtual RM3QuerySerializationResult
  QuerySerialization_PeerToPeer(Connection_RM3* destinationConnection,
                                Replica3P2PMode p2pMode = R3P2PM_SINGLE_OWNER);
  // When a connection goes: a client deletes what that connection sent it; a
  // server deletes what that connection created and tells the others; a peer
  // deletes what that connection owned.
  virtual RM3ActionOnPopConnection QueryActionOnPopConnection_Client(Connection_RM3* droppedConnection) const;
  virtual RM3ActionOnPopConnection QueryActionOnPopConnection_Server(Connection_RM3* droppedConnection) const;
  virtual RM3ActionOnPopConnection
  QueryActionOnPopConnection_PeerToPeer(Connection_RM3* droppedConnection) const;

  // Destroys the replica on every connection where it exists; the caller then deletes it.
  virtual void BroadcastDestruction();

  // Ours.
  ReplicaManager3* replicaManager() const { return manager_; }
  // The system that created the object (this one for a local object).
  RakNetGUID creatingSystemGuid() const { return creator_; }
  // The connection it was constructed or linked from; unassigned when it is ours.
  RakNetGUID sourceGuid() const { return source_; }

private:
  friend class ReplicaManager3;
  ReplicaManager3* manager_ = nullptr;
  RakNetGUID creator_;
  RakNetGUID source_;
  Time lastSerialized_ = 0;
};

} // namespace RakNet
