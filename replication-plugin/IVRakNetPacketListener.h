#pragma once
#include <cstdint>

// Sees every packet VRakNetManager::ProcessPackages receives before the
// manager does, whatever its id (the transport's notifications included).
class IVRakNetPacketListener {
public:
  virtual ~IVRakNetPacketListener() = default;

  // messageId: the packet's id (after a time-stamp prefix, when it has one);
  // timeStamp: that prefix's time in this machine's clock, 0 without one;
  // payload: the bytes after the id, valid only during the call. True when
  // the listener has consumed the packet; the manager then ignores it.
  virtual bool OnPacket(unsigned char messageId, std::uint64_t timeStamp, unsigned char* payload,
                        std::uint32_t payloadLength, std::uint64_t senderGUID) = 0;
};
