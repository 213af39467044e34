#pragma once
#include "engine/math/hkvVec3.h"
#include "physics/binding/VisPhysicsHit_cl.h"

// A ray-cast request to the physics module (vHavokPhysicsModule::QueueRaycast
// or PerformRaycast). The ray runs from vRayStart to vRayEnd (engine units);
// iCollisionBitmask is its collision filter information (the layout of
// hkpGroupFilter: a layer in the low 5 bits), so it hits what a body with
// that information would collide with.
class VisPhysicsRaycastBase_cl {
public:
  virtual ~VisPhysicsRaycastBase_cl() = default;

  // Clears the results and the finished flag.
  virtual void Reset() { bFinished = false; }
  // Called for the hits in order along the ray; false stops the ray.
  virtual bool onHit(const VisPhysicsHit_cl& hit) = 0;

  hkvVec3 vRayStart;
  hkvVec3 vRayEnd;
  unsigned int iCollisionBitmask = 0;
  // Set by the module once the ray was cast.
  bool bFinished = false;
};
