#pragma once
// One remote system as the replica manager sees it. The game derives from it
// to create replicas that a remote system constructs (AllocReplica).

#include "net/BitStream.h"
#include "net/RakNetGUID.h"
#include "net/SerializeParameters.h"
#include "net/SystemAddress.h"

#include <unordered_map>
#include <vector>

namespace RakNet {

class Replica3;
class ReplicaManager3;

class Connection_RM3 {
public:
  Connection_RM3(const SystemAddress& systemAddress, RakNetGUID guid)
      : address_(systemAddress), guid_(guid) {}
  virtual ~Connection_RM3() = default;
  Connection_RM3(const Connection_RM3&) = delete;
  Connection_RM3& operator=(const Connection_RM3&) = delete;

  // Creates the replica named by the sender's allocation id (what its
  // WriteAllocationID wrote, and nothing after it). Null refuses it.
  virtual Replica3* AllocReplica(BitStream* allocationIdBitstream, ReplicaManager3* replicaManager3) = 0;

  const SystemAddress& GetSystemAddress() const { return address_; }
  RakNetGUID GetRakNetGUID() const { return guid_; }

  // Ours: whether the replica exists on this connection (constructed or linked).
  bool hasReplica(const Replica3* replica) const;

private:
  friend class ReplicaManager3;
  struct Link {
    bool constructed = false;
    std::vector<unsigned char> lastSent[SerializeParameters::kChannels];
    BitSize_t lastSentBits[SerializeParameters::kChannels] = {};
  };

  SystemAddress address_;
  RakNetGUID guid_;
  std::unordered_map<const Replica3*, Link> links_;
};

} // namespace RakNet
