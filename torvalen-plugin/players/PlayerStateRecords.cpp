/*
 * Turns the player records into bytes and back: PlayerGlobalState as a versioned save-file record
 * in the engine archive, and PlayerGlobalState and PlayerLevelState as network records in a bit
 * stream. Each reader decodes into a copy of its target and checks it first: gold and score
 * against PLAYER_RECORD_AMOUNT_LIMIT, the owned-item count against the bytes or bits left, and the
 * equipment ids against the loaded inventory. Only then does it assign the copy. The save record
 * leaves sideRamId out, and a read resets that slot to empty, while the network record carries it.
 */
#include "players/PlayerStateRecords.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "net/BitStream.h"
#include "players/VantelInventoryManager.h"

#include <utility>

namespace {
// An equipment id is usable when it marks an empty slot or names an entry
// of the inventory (without a loaded inventory nothing can be checked).
bool isUsableEquipmentId(std::uint32_t id) {
  if (id == VantelInventoryManager::INVALID_INVENTORYID)
    return true;
  const VantelInventoryManager* inventory = VantelInventoryManager::sGlobalManager;
  // With no manager or an empty inventory nothing can be checked, so every id passes instead of
  // every record failing.
  if (!inventory || inventory->getObjectCount() == 0)
    return true;
  return inventory->isKnownId(id);
}

struct EquipmentProblem {
  const char* field = nullptr; // null: every id is usable
  std::uint32_t id = 0;
};

struct AmountProblem {
  const char* field = nullptr; // null: gold and score fit
  double value = 0.0;
};

// Gold or score beyond what a record may carry (a non-number included).
AmountProblem checkAmounts(double gold, double score) {
  const double limit = PLAYER_RECORD_AMOUNT_LIMIT;
  // The test is negated so that a NaN, for which both comparisons are false, is reported as well.
  // Example: gold 2e9 fails the upper bound and returns {"gold", 2e9}, and score is not looked at.
  for (const auto& [field, value] : {std::pair<const char*, double>{"gold", gold}, {"score", score}}) {
    if (!(value >= -limit && value <= limit))
      return {field, value};
  }
  return {};
}

// The first equipment id that no inventory entry backs.
EquipmentProblem checkEquipment(const PlayerGlobalState& s) {
  // Slots are checked in this order and only the first unusable one is reported; in the save-file
  // path sideRamId has already been set to the empty slot.
  const std::pair<const char*, std::uint32_t> slots[] = {{"buggyId", s.buggyId},
                                                         {"primaryWeaponId", s.primaryWeaponId},
                                                         {"secondaryWeaponId", s.secondaryWeaponId},
                                                         {"frontRamId", s.frontRamId},
                                                         {"sideRamId", s.sideRamId}};
  for (const auto& [field, id] : slots) {
    if (!isUsableEquipmentId(id))
      return {field, id};
  }
  return {};
}
} // namespace

std::vector<std::int32_t> cleanOwnedItems(const std::vector<std::int32_t>& owned) {
  if (!VantelInventoryManager::sGlobalManager)
    return owned;
  return VantelInventoryManager::sGlobalManager->cleanOwnItemVector(owned);
}

void writePlayerGlobalStateRecord(VArchive& ar, const PlayerGlobalState& state) {
  // The field order here is the record layout and must match readPlayerGlobalStateRecord.
  // sideRamId is not written, and the owned ids follow as a 32-bit count and that many values.
  ar << static_cast<std::uint8_t>(PLAYER_GLOBAL_STATE_RECORD_VERSION) << state.gold << state.score
     << state.buggyId << state.primaryWeaponId << state.secondaryWeaponId << state.frontRamId
     << static_cast<std::int32_t>(state.ownedItemIds.size());
  for (std::int32_t id : state.ownedItemIds)
    ar << id;
}

bool readPlayerGlobalStateRecord(VArchive& ar, PlayerGlobalState& state) {
  // Work on a copy so that every early return below leaves state untouched. The owned list is
  // cleared because a version-0 record carries none.
  PlayerGlobalState read = state;
  read.ownedItemIds.clear();
  std::uint8_t version = 0;
  ar >> version >> read.gold >> read.score >> read.buggyId >> read.primaryWeaponId >>
      read.secondaryWeaponId >> read.frontRamId;
  if (ar.hasError())
    return false;
  if (const AmountProblem bad = checkAmounts(read.gold, read.score); bad.field) {
    ar.fail("PlayerGlobalState: damaged record, %s %.0f is out of range", bad.field, bad.value);
    return false;
  }
  // A version-0 record ends after frontRamId; from version 1 the owned-item list follows.
  if (version >= 1) {
    std::int32_t count = 0;
    ar >> count;
    if (ar.hasError())
      return false;
    // Each id takes four bytes, so a count above Remaining()/4 cannot fit: with 40 bytes left, at
    // most 10 ids do. The check comes before resize, so a damaged count never allocates a huge
    // vector.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / sizeof(std::int32_t)) {
      ar.fail("PlayerGlobalState: damaged record, %d owned items do not fit into the %zu bytes left", count,
              ar.Remaining());
      return false;
    }
    read.ownedItemIds.resize(static_cast<std::size_t>(count));
    for (std::int32_t& id : read.ownedItemIds)
      ar >> id;
    if (ar.hasError())
      return false;
    read.ownedItemIds = cleanOwnedItems(read.ownedItemIds);
  }
  // The save record holds no side ram, so every successfully loaded state has that slot empty,
  // whatever state held before.
  read.sideRamId = VantelInventoryManager::INVALID_INVENTORYID;
  if (const EquipmentProblem bad = checkEquipment(read); bad.field) {
    ar.fail("PlayerGlobalState: damaged record, %s %u is no inventory item", bad.field, bad.id);
    return false;
  }
  state = std::move(read);
  return true;
}

namespace {
// One function serves both directions. A failed read is not returned here; it stays in the
// archive's error state for the caller to see.
VArchive& serialize(VArchive& ar, PlayerGlobalState& state) {
  if (ar.IsSaving())
    writePlayerGlobalStateRecord(ar, state);
  else
    readPlayerGlobalStateRecord(ar, state);
  return ar;
}
} // namespace

VArchive& operator<<(VArchive& ar, PlayerGlobalState& state) {
  return serialize(ar, state);
}
VArchive& operator<<(VArchive& ar, PlayerGlobalState* state) {
  return state ? serialize(ar, *state) : ar;
}
VArchive& operator>>(VArchive& ar, PlayerGlobalState& state) {
  return serialize(ar, state);
}
VArchive& operator>>(VArchive& ar, PlayerGlobalState* state) {
  return state ? serialize(ar, *state) : ar;
}

// Unlike the save record, this one has no version byte and does include sideRamId.
// readPlayerGlobalState takes the fields in exactly this order.
void writePlayerGlobalState(RakNet::BitStream& stream, const PlayerGlobalState& state) {
  stream.Write(state.gold);
  stream.Write(state.score);
  stream.Write(state.buggyId);
  stream.Write(state.primaryWeaponId);
  stream.Write(state.secondaryWeaponId);
  stream.Write(state.frontRamId);
  stream.Write(state.sideRamId);
  stream.Write(static_cast<std::int32_t>(state.ownedItemIds.size()));
  for (std::int32_t id : state.ownedItemIds)
    stream.Write(id);
}

bool readPlayerGlobalState(PlayerGlobalState& state, RakNet::BitStream& stream) {
  PlayerGlobalState read = state;
  read.ownedItemIds.clear();
  std::int32_t count = 0;
  if (!stream.Read(read.gold) || !stream.Read(read.score) || !stream.Read(read.buggyId) ||
      !stream.Read(read.primaryWeaponId) || !stream.Read(read.secondaryWeaponId) ||
      !stream.Read(read.frontRamId) || !stream.Read(read.sideRamId) || !stream.Read(count)) {
    Vision::Error.Warning("PlayerGlobalState: network record ends early, ignored");
    return false;
  }
  if (const AmountProblem bad = checkAmounts(read.gold, read.score); bad.field) {
    Vision::Error.Warning("PlayerGlobalState: network record damaged, %s %.0f is out of range, ignored",
                          bad.field, bad.value);
    return false;
  }
  // Each id is 32 bits, so the count must not exceed the unread bits divided by 32; for example,
  // 320 unread bits allow at most 10 ids. With that bound met, the loop below reads the ids
  // without checking each result.
  if (count < 0 || static_cast<std::size_t>(count) > stream.GetNumberOfUnreadBits() / 32) {
    Vision::Error.Warning(
        "PlayerGlobalState: network record damaged, %d owned items do not fit into it, ignored", count);
    return false;
  }
  read.ownedItemIds.resize(static_cast<std::size_t>(count));
  for (std::int32_t& id : read.ownedItemIds)
    stream.Read(id);
  // Here the equipment is checked before the owned list is cleaned, the reverse of the order in
  // the save-file path.
  if (const EquipmentProblem bad = checkEquipment(read); bad.field) {
    Vision::Error.Warning("PlayerGlobalState: network record damaged, %s %u is no inventory item, ignored",
                          bad.field, bad.id);
    return false;
  }
  read.ownedItemIds = cleanOwnedItems(read.ownedItemIds);
  state = std::move(read);
  return true;
}

// The order here is the record layout and must stay in step with readPlayerLevelState and
// PLAYER_LEVEL_STATE_RECORD_BITS. Adding or moving a field changes the size both sides expect.
void writePlayerLevelState(RakNet::BitStream& stream, const PlayerLevelState& s) {
  stream.Write(s.position);
  stream.Write(s.direction);
  for (std::int32_t r : s.reserved)
    stream.Write(r);
  stream.Write(s.kills);
  stream.Write(s.coins);
  stream.Write(s.checkpoints);
  stream.Write(s.gold);
  stream.Write(s.score);
  stream.Write(s.trackProgress);
  stream.Write(s.lateralPosition);
  stream.Write(s.checkpointTime);
  stream.Write(s.healthFraction);
  stream.Write(s.levelTime);
  stream.Write(s.torvalenFraction);
  stream.Write(s.isDead);
  stream.Write(s.isOnTrack);
}

bool readPlayerLevelState(RakNet::BitStream& stream, PlayerLevelState& state) {
  // The whole record's size is checked up front, so the single reads below need no result checks.
  // A short record discards everything still unread in the stream, not just this record.
  if (stream.GetNumberOfUnreadBits() < PLAYER_LEVEL_STATE_RECORD_BITS) {
    Vision::Error.Warning("PlayerLevelState: network record ends early, ignored");
    stream.IgnoreBits(stream.GetNumberOfUnreadBits());
    return false;
  }
  // Reading into a copy keeps state unchanged when the amount check fails; the record's bits are
  // consumed either way.
  PlayerLevelState s = state;
  stream.Read(s.position);
  stream.Read(s.direction);
  for (std::int32_t& r : s.reserved)
    stream.Read(r);
  stream.Read(s.kills);
  stream.Read(s.coins);
  stream.Read(s.checkpoints);
  stream.Read(s.gold);
  stream.Read(s.score);
  stream.Read(s.trackProgress);
  stream.Read(s.lateralPosition);
  stream.Read(s.checkpointTime);
  stream.Read(s.healthFraction);
  stream.Read(s.levelTime);
  stream.Read(s.torvalenFraction);
  stream.Read(s.isDead);
  stream.Read(s.isOnTrack);
  if (const AmountProblem bad = checkAmounts(s.gold, s.score); bad.field) {
    Vision::Error.Warning("PlayerLevelState: network record damaged, %s %g is out of range, ignored",
                          bad.field, bad.value);
    return false;
  }
  state = s;
  return true;
}
