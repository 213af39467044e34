#pragma once
// Replaces the UDP socket of every running peer while installed with
// SocketLayer::SetSocketLayerOverride: every datagram a peer sends goes
// through SendTo, and each peer also polls RecvFrom for datagrams to receive.
// Both are called on the peers' network threads. Datagrams on this path are at
// most kMaxDatagramSize bytes.

#include "net/SystemAddress.h"

namespace RakNet {

// The platform socket a peer sends from (a file descriptor).
using SocketHandle = int;

class SocketLayerOverride {
public:
  static constexpr int kMaxDatagramSize = 1200;
  // Capacity of the buffer handed to RecvFrom.
  static constexpr int kReceiveBufferSize = 1500;

  virtual ~SocketLayerOverride() = default;
  // Sends one datagram to an address; returns the bytes sent, 0 or less on failure.
  // SocketLayer::SendTo is the ordinary send for addresses the override does not handle.
  virtual int SendTo(SocketHandle socket, const char* data, int length, const SystemAddress& to) = 0;
  // Fills buffer (kReceiveBufferSize bytes) with one waiting datagram and its
  // sender; returns its size, or 0 when nothing is waiting.
  virtual int RecvFrom(SocketHandle socket, char* buffer, SystemAddress* from) = 0;
};

} // namespace RakNet
