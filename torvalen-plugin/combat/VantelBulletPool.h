#pragma once
#include "engine/math/hkvVec3.h"

class VantelBulletBehaviour;
class VisBaseEntity_cl;
class VisTypedEngineObject_cl;

// One pool record: the pooled bullets of one bullet prefab.
struct VantelBulletPoolEntry {
  static constexpr int SlotCount = 30;
  int prefabIndex = 0;
  VantelBulletBehaviour* slots[SlotCount] = {};
};

// The game-wide bullet pool: a growable array of pool records, one per
// bullet prefab in use, each keeping up to 30 recyclable bullets (bullets
// with a VantelBulletBehaviour). A finished pooled bullet is parked and
// flies again from here. Created empty by the plug-in's init and freed by
// its de-init. Beside it lives the list of bullet prefab names; a prefab's
// index is its place in that list.
struct VantelBulletPoolArray {
  VantelBulletPoolEntry* elements = nullptr;
  int count = 0;
  int capacity = 0;

  // The name's index in the name list, appended when new (names compared
  // as whole strings).
  static int registerPrefab(const char* fileName);
  // The name of an index, or null.
  static const char* getPrefabName(int prefabIndex);

  // A parked bullet of the prefab flying again at the place, or a new one
  // (pooled while a slot is empty); null when the prefab creates nothing.
  VisBaseEntity_cl* acquireBullet(int prefabIndex, const hkvVec3& position, const hkvVec3& orientation);
  // Empties the slot that holds the bullet (its entity goes away).
  void releaseBullet(VantelBulletBehaviour* bullet);
  // The first object the prefab instantiates at the place, or null.
  static VisTypedEngineObject_cl* instantiatePrefab(int prefabIndex, const hkvVec3& position,
                                                    const hkvVec3& orientation);

  // The record of a prefab index, or null.
  VantelBulletPoolEntry* findEntry(int prefabIndex) const;

private:
  VantelBulletPoolEntry* findOrCreateEntry(int prefabIndex);
};

extern VantelBulletPoolArray* VantelBulletPool;
