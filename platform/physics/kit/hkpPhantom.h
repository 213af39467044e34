#pragma once
#include <vector>

#include "physics/kit/hkpWorldObject.h"

class hkpRigidBody;

// Base of the objects a world holds besides its bodies: they take no part in
// the simulation and answer queries about the bodies around them.
class hkpPhantom : public hkpWorldObject {
public:
  // A body is leaving the phantom's world (phantoms that keep bodies drop it).
  virtual void bodyLeftWorld(hkpRigidBody*) {}
  // The phantom joins or leaves a world.
  virtual void addedToWorld() {}
  virtual void removedFromWorld() {}

protected:
  hkpPhantom(const hkpShape* shape, hkUint32 filterInfo)
      : hkpWorldObject(shape, hkpCollidable::OwnerType::Phantom, filterInfo) {}
};
