#pragma once
#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkVector4.h"

// A ray from m_from to m_to. Bodies are hit when the collision filter lets a
// body with m_filterInfo collide with them.
struct hkpWorldRayCastInput {
  hkVector4 m_from;
  hkVector4 m_to;
  hkUint32 m_filterInfo = 0;
};
