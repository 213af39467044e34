#pragma once

// The game's own network messages (the packet's first byte). Each carries a
// 32-bit command number and that command's payload, every multi-byte value
// big-endian.
enum VantelMessageIds : unsigned char {
  ServerCommandMessage = 201, // server to client, a ServerCommand
  ClientCommandMessage = 202, // client to server, a ClientCommand
};
