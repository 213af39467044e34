#pragma once
#include "physics/kit/hkBaseTypes.h"

// The collision filter: 32 layers with a symmetric matrix of which layers
// collide, plus system groups.
//
// A filter information packs four values:
//   (systemGroup << 16) | (subSystemDontCollideWith << 10) | (subSystemId << 5) | layer
// Two objects collide when
// - their layers collide in the matrix, and
// - unless they share a system group other than 0, in which case neither
//   object's sub-system id may equal the other's "don't collide with" id
//   (so members of one group with the default ids 0 never collide).
// Every pair of layers collides until it is switched off.
class hkpGroupFilter {
public:
  static constexpr int NumLayers = 32;

  hkpGroupFilter();

  // Symmetric; layers outside 0..31 are reported and ignored.
  void enableCollisionsBetween(int layerA, int layerB);
  void disableCollisionsBetween(int layerA, int layerB);
  bool isLayerCollisionEnabled(int layerA, int layerB) const;

  bool isCollisionEnabled(hkUint32 infoA, hkUint32 infoB) const;

  // Values outside their ranges (layer and ids 0..31, group 0..65535) are
  // cut to their bits.
  static hkUint32 calcFilterInfo(int layer, int systemGroup = 0, int subSystemId = 0,
                                 int subSystemDontCollideWith = 0);
  static int getLayerFromFilterInfo(hkUint32 info) { return int(info & 31u); }
  static int getSubSystemIdFromFilterInfo(hkUint32 info) { return int((info >> 5) & 31u); }
  static int getSubSystemDontCollideWithFromFilterInfo(hkUint32 info) { return int((info >> 10) & 31u); }
  static int getSystemGroupFromFilterInfo(hkUint32 info) { return int(info >> 16); }

private:
  bool setPair(int layerA, int layerB, bool enabled);

  hkUint32 m_collisionLookupTable[NumLayers];
};
