/*
 * Builds a target from a packet's GUID and sender address; a null packet leaves both members at
 * their defaults.
 */
#include "net/AddressOrGUID.h"

#include "net/Packet.h"

namespace RakNet {

AddressOrGUID::AddressOrGUID(const Packet* packet) {
  if (packet != nullptr) {
    rakNetGuid = packet->guid;
    systemAddress = packet->systemAddress;
  }
}

} // namespace RakNet
