#pragma once
// A send or query target named by GUID or by address; the GUID wins when both are set.

#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"

namespace RakNet {

struct Packet;

struct AddressOrGUID {
  AddressOrGUID() = default;
  AddressOrGUID(const SystemAddress& address) : systemAddress(address) {}
  AddressOrGUID(const RakNetGUID& guid) : rakNetGuid(guid) {}
  AddressOrGUID(const Packet* packet);

  bool IsUndefined() const {
    return rakNetGuid == UNASSIGNED_RAKNET_GUID && systemAddress == UNASSIGNED_SYSTEM_ADDRESS;
  }

  RakNetGUID rakNetGuid;
  SystemAddress systemAddress;
};

} // namespace RakNet
