#pragma once
// What Replica3::Serialize fills: up to kChannels bit streams, each sent as
// its own message with its own send settings. An empty stream sends nothing.

#include "net/BitStream.h"
#include "net/NetTypes.h"
#include "net/PacketPriority.h"

namespace RakNet {

class Connection_RM3;

struct ReplicaSendSettings {
  PacketPriority priority = HIGH_PRIORITY;
  PacketReliability reliability = RELIABLE_ORDERED;
  char orderingChannel = 0;
};

struct SerializeParameters {
  static constexpr int kChannels = 4;

  BitStream outputBitstream[kChannels];
  ReplicaSendSettings sendSettings[kChannels];
  // The first connection this serialisation goes to.
  Connection_RM3* destinationConnection = nullptr;
  Time curTime = 0;
  Time whenLastSerialized = 0; // 0 before the first serialisation
};

} // namespace RakNet
