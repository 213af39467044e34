#pragma once

// The replication plug-in's messages: the packet's first byte (after a
// time-stamp prefix). Multi-byte values are big-endian.
enum VRakNetMessageIds : unsigned char {
  // The bytes of the engine's callback sender queue.
  CallbackQueueMessage = 132,
  // int32 message, uint64 network id, int64 first parameter, int64 second.
  ObjectMessage = 133,
  // uint64 network id, uint32 block id, uint32 size n, n bytes.
  DataBlockMessage = 134,
  // Time-stamped; int64 server time in milliseconds.
  ServerTimeMessage = 135,
};
