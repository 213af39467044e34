#pragma once
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"

class hkpRigidBody;

// Key-frame helpers for keyframed bodies.
class hkpKeyFrameUtility {
public:
  // Sets the body's linear and angular velocity so that it reaches
  // nextPosition and nextOrientation in 1 / invDeltaTime seconds, and
  // activates it when it has to move.
  static void applyHardKeyFrame(const hkVector4& nextPosition, const hkQuaternion& nextOrientation,
                                float invDeltaTime, hkpRigidBody* body);
};
