#pragma once
// Send priorities and reliabilities of RakPeerInterface::Send.

namespace RakNet {

enum PacketPriority {
  IMMEDIATE_PRIORITY = 0, // handed to the network thread and flushed at once
  HIGH_PRIORITY = 1,      // the other three go out on the network thread's next tick
  MEDIUM_PRIORITY = 2,
  LOW_PRIORITY = 3,
  NUMBER_OF_PRIORITIES = 4,
};

enum PacketReliability {
  UNRELIABLE = 0,           // may be lost, duplicated never, any order
  UNRELIABLE_SEQUENCED = 1, // may be lost; an older one arriving after a newer one is dropped
  RELIABLE = 2,             // arrives
  RELIABLE_ORDERED = 3,     // arrives, in send order within its ordering channel
  RELIABLE_SEQUENCED = 4,   // arrives unless a newer one of the channel arrived first
  NUMBER_OF_RELIABILITIES = 5,
};

// Independent ordering channels per connection.
constexpr int NUMBER_OF_ORDERED_STREAMS = 32;

} // namespace RakNet

// The game spells priorities and reliabilities without a namespace.
using RakNet::HIGH_PRIORITY;
using RakNet::IMMEDIATE_PRIORITY;
using RakNet::LOW_PRIORITY;
using RakNet::MEDIUM_PRIORITY;
using RakNet::PacketPriority;
using RakNet::PacketReliability;
using RakNet::RELIABLE;
using RakNet::RELIABLE_ORDERED;
using RakNet::RELIABLE_SEQUENCED;
using RakNet::UNRELIABLE;
using RakNet::UNRELIABLE_SEQUENCED;
