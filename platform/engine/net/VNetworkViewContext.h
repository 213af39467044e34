#pragma once
#include <cstdint>

// Role of this machine in a network session. Any other value stored by the
// game counts as no session for the replication rules.
enum VNetType_e : std::int32_t {
  VNT_None = 0,
  VNT_Server = 1,
  VNT_Client = 2,
  VNT_Peer = 3,
};

// What the network manager tells every network view component and
// synchronisation group about the session. The game reads and writes the
// fields directly.
struct VNetworkViewContext {
  VNetType_e m_eNetType = VNT_None;
  // Interval of the replica updates, in milliseconds.
  std::uint16_t m_iUpdateIntervalMS = 30;
  // Two settings carried for the synchronisation groups; the network manager
  // itself never reads them.
  std::uint16_t m_iSyncSetting0 = 100;
  std::uint16_t m_iSyncSetting1 = 200;
  // This machine's identity in the session (the peer's GUID).
  std::uint64_t m_iOwnGUID = 0;
  // The clock every machine of the session shares, in milliseconds;
  // refreshed every frame.
  std::int64_t m_iServerTimeMS = 0;
};
