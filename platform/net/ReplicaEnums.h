#pragma once
// Answers of the Replica3 queries. Numbers the game relies on: construction
// 0 send, 1 already exists remotely; destruction query 1 not queried;
// serialisation result 0 broadcast identically, 5 do not serialise;
// pop action 2 delete and broadcast the destruction.

namespace RakNet {

enum RM3ConstructionState {
  RM3CS_SEND_CONSTRUCTION = 0,                        // construct it on that connection now
  RM3CS_ALREADY_EXISTS_REMOTELY = 1,                  // exists there too: link it by network id
  RM3CS_ALREADY_EXISTS_REMOTELY_DO_NOT_CONSTRUCT = 2, // exists there; treat as linked without a message
  RM3CS_NEVER_CONSTRUCT = 3,                          // not on that connection
  RM3CS_NO_ACTION = 4,                                // not now; ask again on the next tick
};

enum RM3DestructionState {
  RM3DS_SEND_DESTRUCTION = 0,         // destroy it on that connection (it stays here)
  RM3DS_DO_NOT_QUERY_DESTRUCTION = 1, // only BroadcastDestruction destroys it remotely
  RM3DS_NO_ACTION = 2,
};

enum RM3QuerySerializationResult {
  RM3QSR_CALL_SERIALIZE = 0,
  RM3QSR_DO_NOT_CALL_SERIALIZE = 1,
  RM3QSR_NEVER_CALL_SERIALIZE = 2,
};

enum RM3SerializationResult {
  RM3SR_BROADCAST_IDENTICALLY = 0, // the same bytes to every connection that has not received them yet
  RM3SR_DO_NOT_SERIALIZE = 5,      // nothing this tick
};

enum RM3ActionOnPopConnection {
  RM3AOPC_DO_NOTHING = 0,
  RM3AOPC_DELETE_REPLICA = 1,
  RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION = 2,
};

enum Replica3P2PMode {
  R3P2PM_SINGLE_OWNER = 0, // only the creating system constructs and serialises
};

} // namespace RakNet
