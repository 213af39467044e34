#pragma once
// Message ids: the first byte of a packet returned by RakPeerInterface::Receive.
// The layer generates 16 to 22, 24, 25 and 28 itself; the other named failure ids
// exist because the game names them when it logs a failed connection attempt.
// Ids from ID_USER_PACKET_ENUM upward are the application's own.

namespace RakNet {

enum DefaultMessageIDTypes : unsigned char {
  ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY = 10,
  ID_OUR_SYSTEM_REQUIRES_SECURITY = 11,
  ID_PUBLIC_KEY_MISMATCH = 12,
  ID_CONNECTION_REQUEST_ACCEPTED = 16,  // to the connecting side
  ID_CONNECTION_ATTEMPT_FAILED = 17,    // nobody answered within the attempts
  ID_ALREADY_CONNECTED = 18,            // the remote already has a connection with our GUID
  ID_NEW_INCOMING_CONNECTION = 19,      // to the accepting side
  ID_NO_FREE_INCOMING_CONNECTIONS = 20, // the remote's incoming limit is reached
  ID_DISCONNECTION_NOTIFICATION = 21,   // the remote closed the connection
  ID_CONNECTION_LOST = 22,              // the remote fell silent for the time-out
  ID_CONNECTION_BANNED = 23,
  ID_INVALID_PASSWORD = 24,
  ID_INCOMPATIBLE_PROTOCOL_VERSION = 25,
  ID_IP_RECENTLY_CONNECTED = 26,
  ID_TIMESTAMP = 27,        // followed by an 8-byte big-endian time, then the real id
  ID_UNCONNECTED_PONG = 28, // answer to Ping: [28][u32 time][offline response]
  ID_NAT_TARGET_NOT_CONNECTED = 61,
  ID_NAT_TARGET_UNRESPONSIVE = 62,
  ID_NAT_CONNECTION_TO_TARGET_LOST = 63,
  ID_NAT_PUNCHTHROUGH_FAILED = 65,
  ID_USER_PACKET_ENUM = 132,
};

} // namespace RakNet

// The game spells message ids without a namespace.
using RakNet::DefaultMessageIDTypes;
using RakNet::ID_ALREADY_CONNECTED;
using RakNet::ID_CONNECTION_ATTEMPT_FAILED;
using RakNet::ID_CONNECTION_BANNED;
using RakNet::ID_CONNECTION_LOST;
using RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
using RakNet::ID_DISCONNECTION_NOTIFICATION;
using RakNet::ID_INCOMPATIBLE_PROTOCOL_VERSION;
using RakNet::ID_INVALID_PASSWORD;
using RakNet::ID_IP_RECENTLY_CONNECTED;
using RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST;
using RakNet::ID_NAT_PUNCHTHROUGH_FAILED;
using RakNet::ID_NAT_TARGET_NOT_CONNECTED;
using RakNet::ID_NAT_TARGET_UNRESPONSIVE;
using RakNet::ID_NEW_INCOMING_CONNECTION;
using RakNet::ID_NO_FREE_INCOMING_CONNECTIONS;
using RakNet::ID_OUR_SYSTEM_REQUIRES_SECURITY;
using RakNet::ID_PUBLIC_KEY_MISMATCH;
using RakNet::ID_REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY;
using RakNet::ID_TIMESTAMP;
using RakNet::ID_UNCONNECTED_PONG;
using RakNet::ID_USER_PACKET_ENUM;
