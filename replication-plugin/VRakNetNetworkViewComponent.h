#pragma once
#include "engine/net/IVNetworkViewComponent.h"
#include "engine/net/VNetworkViewContext.h"
#include "net/Replica3.h"

class VisVariableList_cl;

// The engine's network view as a replica of the RakNet-shaped replica
// manager. It gives its owner a network id, decides by the session role
// whether the owner is constructed on other machines and whether its state
// is sent, carries the owner's whole description as construction data and
// the owner's synchronisation groups as updates. The game's own view derives
// from it.
//
// Only views that VRakNetManager::CreateNetworkViewComponent made, or that a
// scene loaded with a network id while a peer runs, are referenced in the
// replica manager; a view made otherwise takes part only when its creator
// references it. A view this machine constructed (not a scene object) tells
// the other machines to destroy their copies when it goes.
class VRakNetNetworkViewComponent : public IVNetworkViewComponent, public RakNet::Replica3 {
  VTYPE_DECLARE(VRakNetNetworkViewComponent)
public:
  VRakNetNetworkViewComponent();
  ~VRakNetNetworkViewComponent() override;

  void SetOwner(VisTypedEngineObject_cl* pOwner) override;
  // Scene archive: after the component's base data one version byte (0) and
  // the network id (signed 64-bit; 0 for none).
  void Serialize(VArchive& ar) override;

  static void VRakNetNetworkViewComponent_BuildVarList(VisVariableList_cl* vars);

  // Replica3.
  void WriteAllocationID(RakNet::Connection_RM3* destinationConnection,
                         RakNet::BitStream* allocationIdBitstream) const override;
  RakNet::RM3ConstructionState QueryConstruction(RakNet::Connection_RM3* destinationConnection,
                                                 RakNet::ReplicaManager3* replicaManager3) override;
  bool QueryRemoteConstruction(RakNet::Connection_RM3* sourceConnection) override;
  void SerializeConstruction(RakNet::BitStream* constructionBitstream,
                             RakNet::Connection_RM3* destinationConnection) override;
  bool DeserializeConstruction(RakNet::BitStream* constructionBitstream,
                               RakNet::Connection_RM3* sourceConnection) override;
  bool DeserializeDestruction(RakNet::BitStream* destructionBitstream,
                              RakNet::Connection_RM3* sourceConnection) override;
  RakNet::RM3ActionOnPopConnection
  QueryActionOnPopConnection(RakNet::Connection_RM3* droppedConnection) const override;
  void DeallocReplica(RakNet::Connection_RM3* sourceConnection) override;
  RakNet::RM3QuerySerializationResult
  QuerySerialization(RakNet::Connection_RM3* destinationConnection) override;
  // The update: a compressed mask of the groups that have something to send,
  // then their data in entry order.
  RakNet::RM3SerializationResult Serialize(RakNet::SerializeParameters* serializeParameters) override;
  void Deserialize(RakNet::DeserializeParameters* deserializeParameters) override;

private:
  const VNetworkViewContext& context() const;
  VNetType_e netType() const;
};
