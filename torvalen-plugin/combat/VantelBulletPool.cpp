/*
 * Keeps the game-wide pool pointer and a process-wide list of bullet prefab names, where a
 * prefab's index is its position in that list. registerPrefab turns a name into that index.
 * acquireBullet finds or creates the pool record for the index. It then either respawns a parked
 * bullet from the record's slots or instantiates the prefab by name and pools the new bullet's
 * behaviour in a free slot. releaseBullet clears every slot that holds a given bullet. Records
 * live in a manually grown array, so record pointers are invalidated whenever it grows.
 */
#include "combat/VantelBulletPool.h"

#include <string>
#include <vector>

#include "combat/VantelBulletBehaviour.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelServices.h"

VantelBulletPoolArray* VantelBulletPool = nullptr;

namespace {
// A function-local static, so the list is constructed on the first call rather than at static
// initialisation.
std::vector<std::string>& prefabNames() {
  static std::vector<std::string> names;
  return names;
}
} // namespace

int VantelBulletPoolArray::registerPrefab(const char* fileName) {
  // A null name registers as the empty string, so null and "" share one index.
  const std::string name = fileName ? fileName : "";
  std::vector<std::string>& names = prefabNames();
  // The search is linear, and names are only ever appended, so an index once returned stays valid
  // for the whole run.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name)
      return static_cast<int>(i);
  }
  names.push_back(name);
  return static_cast<int>(names.size() - 1);
}

const char* VantelBulletPoolArray::getPrefabName(int prefabIndex) {
  const std::vector<std::string>& names = prefabNames();
  // A negative or past-the-end index yields null, which makes instantiatePrefab return null too.
  if (prefabIndex < 0 || static_cast<std::size_t>(prefabIndex) >= names.size())
    return nullptr;
  return names[static_cast<std::size_t>(prefabIndex)].c_str();
}

VantelBulletPoolEntry* VantelBulletPoolArray::findEntry(int prefabIndex) const {
  for (int i = 0; i < count; ++i) {
    if (elements[i].prefabIndex == prefabIndex)
      return &elements[i];
  }
  return nullptr;
}

VantelBulletPoolEntry* VantelBulletPoolArray::findOrCreateEntry(int prefabIndex) {
  if (VantelBulletPoolEntry* found = findEntry(prefabIndex))
    return found;
  if (count == capacity) {
    // Capacity doubles from a start of 4 (0, 4, 8, 16, ...), and records are copied over by
    // assignment, slot pointers included.
    const int grown = capacity ? capacity * 2 : 4;
    auto* larger = new VantelBulletPoolEntry[grown];
    for (int i = 0; i < count; ++i)
      larger[i] = elements[i];
    delete[] elements;
    elements = larger;
    capacity = grown;
  }
  VantelBulletPoolEntry& entry = elements[count++];
  // Starts the new record with all slots null before setting its prefab index.
  entry = VantelBulletPoolEntry();
  entry.prefabIndex = prefabIndex;
  return &entry;
}

VisTypedEngineObject_cl* VantelBulletPoolArray::instantiatePrefab(int prefabIndex, const hkvVec3& position,
                                                                  const hkvVec3& orientation) {
  const char* name = getPrefabName(prefabIndex);
  if (!name)
    return nullptr;
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  if (!Vantel::spawnPrefabFile(info, name) || info.m_Instances.empty())
    return nullptr;
  return info.m_Instances.front();
}

VisBaseEntity_cl* VantelBulletPoolArray::acquireBullet(int prefabIndex, const hkvVec3& position,
                                                       const hkvVec3& orientation) {
  VantelBulletPoolEntry* entry = findOrCreateEntry(prefabIndex);
  int emptySlot = -1;
  // A single pass remembers the first empty slot and respawns the first parked bullet that still
  // has an owner entity.
  for (int i = 0; i < VantelBulletPoolEntry::SlotCount; ++i) {
    VantelBulletBehaviour* bullet = entry->slots[i];
    if (!bullet) {
      if (emptySlot < 0)
        emptySlot = i;
      continue;
    }
    if (bullet->isParked() && bullet->getOwnerEntity()) {
      bullet->respawn(position, orientation);
      return bullet->getOwnerEntity();
    }
  }
  // No parked bullet was available, so a new instance is created; a result that is not an entity
  // gives null.
  VisTypedEngineObject_cl* created = instantiatePrefab(prefabIndex, position, orientation);
  auto* entity = dynamic_cast<VisBaseEntity_cl*>(created);
  if (!entity)
    return nullptr;
  // Instantiating may have grown the array (a bullet prefab that fires):
  // look the record up again.
  entry = findOrCreateEntry(prefabIndex);
  if (auto* behaviour = entity->Components().GetComponentOfType<VantelBulletBehaviour>()) {
    // The slot is checked again because it may have been filled during instantiation. When all 30
    // slots are taken, the new bullet is returned without being pooled.
    if (emptySlot >= 0 && !entry->slots[emptySlot]) {
      entry->slots[emptySlot] = behaviour;
      behaviour->initRecycling();
    }
  }
  return entity;
}

void VantelBulletPoolArray::releaseBullet(VantelBulletBehaviour* bullet) {
  for (int i = 0; i < count; ++i) {
    // Checks every record's slots, so a bullet stored under several records is cleared from all of
    // them.
    for (VantelBulletBehaviour*& slot : elements[i].slots) {
      if (slot == bullet)
        slot = nullptr;
    }
  }
}
