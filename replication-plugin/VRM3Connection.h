#pragma once
#include "net/Connection_RM3.h"

// One connected machine as the replica manager sees it. Objects that machine
// constructs here are rebuilt from its construction data, each with a plain
// VRakNetNetworkViewComponent.
class VRM3Connection : public RakNet::Connection_RM3 {
public:
  using RakNet::Connection_RM3::Connection_RM3;

  // Null (the construction is refused) when the data do not make an object.
  RakNet::Replica3* AllocReplica(RakNet::BitStream* allocationIdBitstream,
                                 RakNet::ReplicaManager3* replicaManager3) override;
};
