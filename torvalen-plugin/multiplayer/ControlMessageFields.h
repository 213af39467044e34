#pragma once
// The field encodings of the control messages and their checked readers.
// Every reader leaves its target unchanged and answers false when the bytes
// left do not hold a well-formed field.
#include <cstdint>

#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"

namespace RakNet {
class BitStream;
}

// A player name on the wire: at most 16 characters and a terminating zero in
// 17 bytes (the bytes after the terminator are zero).
constexpr unsigned int NAME_FIELD_SIZE = 17;
// Prefab file names of SpawnNetworkPrefab are read into a buffer of this
// size: at most 103 characters.
constexpr unsigned int PREFAB_NAME_BUFFER_SIZE = 104;

// An empty field when there is no text, else at most 16 characters and a
// terminator.
void fillNameField(const char* text, char (&field)[NAME_FIELD_SIZE]);
// The 17 bytes reversed as one block.
void writeNameField(RakNet::BitStream& stream, const char (&field)[NAME_FIELD_SIZE]);
// False when fewer than 17 bytes are left or the field holds no terminator.
bool readNameField(RakNet::BitStream& stream, VString& name);

// A vector: the 12 bytes reversed as one block (z, y, x, each big-endian).
void writeVector(RakNet::BitStream& stream, const hkvVec3& v);
bool readVector(RakNet::BitStream& stream, hkvVec3& v);

// A prefab file name as a RakNet string. False when the length runs past the
// bytes left, the name does not fit the buffer, or it holds a zero byte
// (which would shorten it to a different file name); the stream's read
// position is then unspecified.
bool readPrefabName(RakNet::BitStream& stream, char (&name)[PREFAB_NAME_BUFFER_SIZE]);

// True when the id is a level of the game's level chain (reached from the
// starting level by following the levels' successors).
bool isLevelOnChain(int levelId);
