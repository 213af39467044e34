#pragma once
#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkVector4.h"

class hkpRigidBody;

// A ray from m_from to m_to. Bodies are hit when the collision filter lets a
// body with m_filterInfo collide with them; m_ignoredBody (when set) is never
// hit, so a body can cast rays out of itself.
struct hkpWorldRayCastInput {
  hkVector4 m_from;
  hkVector4 m_to;
  hkUint32 m_filterInfo = 0;
  const hkpRigidBody* m_ignoredBody = nullptr;
};
