#pragma once
#include "physics/kit/hkpShapePhantom.h"

// A shape phantom meant to be queried every frame. Its queries give the same
// answers as those of hkpSimpleShapePhantom.
class hkpCachingShapePhantom : public hkpShapePhantom {
public:
  hkpCachingShapePhantom(const hkpShape* shape, const hkTransform& transform, hkUint32 filterInfo = 0)
      : hkpShapePhantom(shape, transform, filterInfo) {}
};
