#pragma once
#include <cstdint>

#include "net/ReplicaManager3.h"

class VRakNetNetworkViewComponent;

// The replica manager of VRakNetManager: makes a VRM3Connection for every
// connected machine and finds network views by id.
class VRM3ReplicaManager : public RakNet::ReplicaManager3 {
public:
  RakNet::Connection_RM3* AllocConnection(const RakNet::SystemAddress& systemAddress,
                                          RakNet::RakNetGUID rakNetGUID) const override;
  void DeallocConnection(RakNet::Connection_RM3* connection) const override;

  // The referenced view with that network id, or null.
  VRakNetNetworkViewComponent* GetVRakNetViewComponentByNetworkID(std::uint64_t networkID) const;
};
