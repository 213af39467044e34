/*
 * A replica counts only when its link entry exists and is marked constructed.
 */
#include "net/Connection_RM3.h"

namespace RakNet {

bool Connection_RM3::hasReplica(const Replica3* replica) const {
  const auto it = links_.find(replica);
  return it != links_.end() && it->second.constructed;
}

} // namespace RakNet
