#pragma once
#include "physics/kit/hkpShapePhantom.h"

// A shape phantom queried on demand.
class hkpSimpleShapePhantom : public hkpShapePhantom {
public:
  hkpSimpleShapePhantom(const hkpShape* shape, const hkTransform& transform, hkUint32 filterInfo = 0)
      : hkpShapePhantom(shape, transform, filterInfo) {}
};
