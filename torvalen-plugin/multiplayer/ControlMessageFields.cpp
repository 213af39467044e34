/*
 * Encodes and checks the fixed-size fields of the control messages on a RakNet bit stream:
 * zero-padded name blocks, vectors and length-prefixed prefab names. It also checks level ids
 * against the level chain. Each reader answers false on short or malformed input, so its caller
 * can drop the message.
 */
#include "multiplayer/ControlMessageFields.h"

#include <cstring>

#include "net/BitStream.h"
#include "net/RakString.h"
#include "players/VantelLevelInfoManager.h"

void fillNameField(const char* text, char (&field)[NAME_FIELD_SIZE]) {
  std::memset(field, 0, sizeof field);
  if (!text)
    return;
  std::strncpy(field, text, NAME_FIELD_SIZE - 1);
}

void writeNameField(RakNet::BitStream& stream, const char (&field)[NAME_FIELD_SIZE]) {
  // Wrapping the array in a struct lets Write take the 17 bytes as one value.
  struct Block {
    char bytes[NAME_FIELD_SIZE];
  } block;
  std::memcpy(block.bytes, field, sizeof block.bytes);
  stream.Write(block);
}

bool readNameField(RakNet::BitStream& stream, VString& name) {
  struct Block {
    char bytes[NAME_FIELD_SIZE];
  } block;
  if (!stream.Read(block))
    return false;
  // Without a zero byte in the block, the copy into name would have no end.
  if (!std::memchr(block.bytes, 0, sizeof block.bytes))
    return false;
  name = block.bytes;
  return true;
}

void writeVector(RakNet::BitStream& stream, const hkvVec3& v) {
  stream.Write(v);
}

bool readVector(RakNet::BitStream& stream, hkvVec3& v) {
  return stream.Read(v);
}

bool readPrefabName(RakNet::BitStream& stream, char (&name)[PREFAB_NAME_BUFFER_SIZE]) {
  char buffer[PREFAB_NAME_BUFFER_SIZE];
  const RakNet::BitSize_t before = stream.GetReadOffset();
  if (!RakNet::RakString::Deserialize(buffer, &stream))
    return false;
  // Bytes consumed minus the 2-byte length prefix: "abc" takes 40 bits, and 40/8-2=3 matches
  // strlen, while a zero byte inside the name makes strlen shorter and the read fails.
  const std::size_t length = (stream.GetReadOffset() - before) / 8 - 2;
  if (std::strlen(buffer) != length)
    return false;
  std::memcpy(name, buffer, sizeof name);
  return true;
}

bool isLevelOnChain(int levelId) {
  const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  const int count = VantelLevelInfoManager::NUMBER_OF_LEVELS;
  if (!levels || levelId < 0 || levelId >= count)
    return false;
  int id = levels->getStartingLevelID();
  // The walk takes at most count steps, so a cycle in the successors still ends it.
  for (int steps = 0; steps < count && id >= 0 && id < count; ++steps) {
    if (id == levelId)
      return true;
    const int next = levels->getLevelDescription(id).followingLevelId;
    if (next == 0 || next == id)
      break;
    id = next;
  }
  return false;
}
