#pragma once
// What Replica3::Deserialize receives: the channels that were sent, each as
// the exact bits the sender's Serialize wrote.

#include "net/BitStream.h"
#include "net/SerializeParameters.h"

namespace RakNet {

class Connection_RM3;

struct DeserializeParameters {
  BitStream serializationBitstream[SerializeParameters::kChannels];
  bool bitstreamWrittenTo[SerializeParameters::kChannels] = {};
  Connection_RM3* sourceConnection = nullptr;
};

} // namespace RakNet
