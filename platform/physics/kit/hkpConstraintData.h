#pragma once
#include <memory>

#include "physics/kit/hkReferencedObject.h"

class btRigidBody;
class btTypedConstraint;

// What a constraint keeps between its two bodies. A constraint instance holds
// a reference to its data.
class hkpConstraintData : public hkReferencedObject {
public:
  // Inside the layer: the Bullet constraint between the two bodies.
  virtual std::unique_ptr<btTypedConstraint> createBulletConstraint(btRigidBody& bodyA,
                                                                    btRigidBody& bodyB) const = 0;
};
