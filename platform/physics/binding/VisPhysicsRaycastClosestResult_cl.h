/*
 * A ray cast request that keeps the first hit reported and stops there; PerformRaycast delivers
 * hits sorted along the ray, so that hit is the nearest.
 */
#pragma once
#include "physics/binding/VisPhysicsRaycastBase_cl.h"

// A ray cast that keeps the nearest hit.
class VisPhysicsRaycastClosestResult_cl : public VisPhysicsRaycastBase_cl {
public:
  void Reset() override {
    VisPhysicsRaycastBase_cl::Reset();
    bHit = false;
    closestHit = VisPhysicsHit_cl();
  }
  bool onHit(const VisPhysicsHit_cl& hit) override {
    if (!bHit || hit.fHitFraction < closestHit.fHitFraction)
      closestHit = hit;
    bHit = true;
    return false;
  }

  bool bHit = false;
  VisPhysicsHit_cl closestHit;
};
