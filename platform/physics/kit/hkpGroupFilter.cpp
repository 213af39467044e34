/*
 * Keeps the layer matrix as one 32-bit mask per layer, where bit B of row A means that layer A
 * collides with layer B. setPair writes both rows, so the matrix stays symmetric.
 * isCollisionEnabled applies the system-group rule before it looks at the matrix.
 */
#include "physics/kit/hkpGroupFilter.h"

#include "engine/Vision.h"

hkpGroupFilter::hkpGroupFilter() {
  // Every row starts with all bits set, so every pair of layers collides.
  for (hkUint32& row : m_collisionLookupTable)
    row = 0xffffffffu;
}

bool hkpGroupFilter::setPair(int layerA, int layerB, bool enabled) {
  // Out-of-range layers would shift by 32 or more or index past the table, so they are rejected
  // before any bit changes.
  if (layerA < 0 || layerA >= NumLayers || layerB < 0 || layerB >= NumLayers) {
    Vision::Error.Warning(
        "Physics: collision layers must lie in 0..31 (got %d and %d); the change is ignored", layerA, layerB);
    return false;
  }
  if (enabled) {
    m_collisionLookupTable[layerA] |= 1u << layerB;
    m_collisionLookupTable[layerB] |= 1u << layerA;
  } else {
    m_collisionLookupTable[layerA] &= ~(1u << layerB);
    m_collisionLookupTable[layerB] &= ~(1u << layerA);
  }
  return true;
}

void hkpGroupFilter::enableCollisionsBetween(int layerA, int layerB) {
  setPair(layerA, layerB, true);
}

void hkpGroupFilter::disableCollisionsBetween(int layerA, int layerB) {
  setPair(layerA, layerB, false);
}

bool hkpGroupFilter::isLayerCollisionEnabled(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= NumLayers || layerB < 0 || layerB >= NumLayers)
    return false;
  return (m_collisionLookupTable[layerA] >> layerB) & 1u;
}

bool hkpGroupFilter::isCollisionEnabled(hkUint32 infoA, hkUint32 infoB) const {
  const hkUint32 groupA = infoA >> 16;
  // Group 0 means no group, so a pair whose shared group is 0 never goes through the sub-system
  // test.
  if (groupA != 0 && groupA == (infoB >> 16)) {
    if (getSubSystemIdFromFilterInfo(infoA) == getSubSystemDontCollideWithFromFilterInfo(infoB) ||
        getSubSystemIdFromFilterInfo(infoB) == getSubSystemDontCollideWithFromFilterInfo(infoA))
      return false;
  }
  // Layers are the low 5 bits, so both values always index inside the table. For example, layer 3
  // against layer 7 reads bit 7 of row 3.
  return (m_collisionLookupTable[infoA & 31u] >> (infoB & 31u)) & 1u;
}

hkUint32 hkpGroupFilter::calcFilterInfo(int layer, int systemGroup, int subSystemId,
                                        int subSystemDontCollideWith) {
  // For example, layer 2, group 5, sub-system id 1 and don't-collide-with 3 give
  // (5<<16)|(3<<10)|(1<<5)|2 = 0x50C22.
  return (hkUint32(systemGroup & 0xffff) << 16) | (hkUint32(subSystemDontCollideWith & 31) << 10) |
         (hkUint32(subSystemId & 31) << 5) | hkUint32(layer & 31);
}
