#pragma once
// A received message as RakPeerInterface::Receive returns it: data[0] is the
// message id. Give it back with DeallocatePacket.

#include "net/NetTypes.h"
#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"

namespace RakNet {

class RakPeer;

struct Packet {
  SystemAddress systemAddress; // the sender
  RakNetGUID guid;             // the sender's GUID (unassigned for a failed attempt)
  unsigned int length = 0;     // bytes in data
  BitSize_t bitSize = 0;       // length * 8
  unsigned char* data = nullptr;

  // Ours: plug-in traffic, which only plug-ins see.
  bool fromPlugin() const { return internal_; }

private:
  friend class RakPeer;
  bool internal_ = false;    // plug-in traffic: offered to plug-ins, never returned to callers
  bool pluginsSeen_ = false; // plug-ins were offered this packet already
};

} // namespace RakNet
