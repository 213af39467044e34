#pragma once
// Encodings of the player records: the save-file record of PlayerGlobalState
// (engine archive) and the network records of both records (bit stream,
// every 32-bit value big-endian, a vector as z, y, x).
//
// Every reader checks what it reads (counts against the bytes that are left,
// equipment ids against the inventory) before it changes anything: a damaged
// record leaves the target as it was, warns and answers false.
#include "players/PlayerGlobalState.h"
#include "players/PlayerLevelState.h"

class VArchive;
namespace RakNet {
class BitStream;
}

// The save-file record of one PlayerGlobalState. Each of the four writes the
// record when the archive is saving and reads it when it is loading. A
// damaged record fails the archive (VArchive::fail) and leaves the record
// unchanged.
VArchive& operator<<(VArchive& ar, PlayerGlobalState& state);
VArchive& operator<<(VArchive& ar, PlayerGlobalState* state);
VArchive& operator>>(VArchive& ar, PlayerGlobalState& state);
VArchive& operator>>(VArchive& ar, PlayerGlobalState* state);

// The save record's version written by this game.
constexpr unsigned char PLAYER_GLOBAL_STATE_RECORD_VERSION = 1;

// Reads one save record into `state`; false (with a warning, the archive
// failed and `state` unchanged) when it is damaged.
bool readPlayerGlobalStateRecord(VArchive& ar, PlayerGlobalState& state);
void writePlayerGlobalStateRecord(VArchive& ar, const PlayerGlobalState& state);

// Network records.
void writePlayerGlobalState(RakNet::BitStream& stream, const PlayerGlobalState& state);
bool readPlayerGlobalState(PlayerGlobalState& state, RakNet::BitStream& stream);
// 674 bits: position, direction, the fifteen 32-bit values from the
// reserved ones to torvalenFraction, then isDead and isOnTrack as one bit
// each. The collected totals are not sent.
void writePlayerLevelState(RakNet::BitStream& stream, const PlayerLevelState& state);
bool readPlayerLevelState(RakNet::BitStream& stream, PlayerLevelState& state);
constexpr unsigned int PLAYER_LEVEL_STATE_RECORD_BITS = 674;

// The largest gold or score (either sign) a record may carry, far above what
// a whole game pays: the sum of two such values still fits into 32 bits, so
// the level record's floats convert back to int safely. Readers refuse a
// record beyond it (or with a non-number) as damaged.
constexpr std::int32_t PLAYER_RECORD_AMOUNT_LIMIT = 1000000000;

// The owned-id list after a read: the inventory's cleaned copy of it (left
// as read when there is no inventory manager).
std::vector<std::int32_t> cleanOwnedItems(const std::vector<std::int32_t>& owned);
