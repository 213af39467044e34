#pragma once
// Per-connection figures returned by RakPeerInterface::GetStatistics.

#include <cstdint>

namespace RakNet {

struct RakNetStatistics {
  // Reliable messages sent and not yet acknowledged, or still queued to be sent.
  unsigned messageInResendBuffer = 0;
  std::uint64_t bytesInResendBuffer = 0;
};

} // namespace RakNet
