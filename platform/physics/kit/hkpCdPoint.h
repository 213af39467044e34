#pragma once
#include "physics/kit/hkContactPoint.h"

class hkpCdBody;

// A closest point between the querying side (A) and a body (B). The contact
// normal points from B towards A; the position lies on B.
struct hkpCdPoint {
  hkContactPoint m_contact;
  const hkpCdBody* m_cdBodyA = nullptr;
  const hkpCdBody* m_cdBodyB = nullptr;
};
