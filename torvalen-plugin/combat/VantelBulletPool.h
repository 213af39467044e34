#pragma once

class VantelBulletBehaviour;

// One pool record: the pooled bullets of one bullet prefab.
struct VantelBulletPoolEntry {
  int prefabIndex = 0;
  VantelBulletBehaviour* slots[30] = {};
};

// The game-wide bullet pool: a growable array of pool records. Created empty
// by the plug-in's init and freed by its de-init; the pooling itself comes
// with the shot weapon.
struct VantelBulletPoolArray {
  VantelBulletPoolEntry* elements = nullptr;
  int count = 0;
  int capacity = 0;
};

extern VantelBulletPoolArray* VantelBulletPool;
