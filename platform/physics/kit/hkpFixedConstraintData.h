#pragma once
#include "physics/kit/hkTransform.h"
#include "physics/kit/hkpConstraintData.h"

// Keeps a frame of body A and a frame of body B together: the bodies keep
// their relative pose.
class hkpFixedConstraintData : public hkpConstraintData {
public:
  // The two frames in the bodies' own spaces.
  void setInBodySpace(const hkTransform& frameA, const hkTransform& frameB);
  // One world frame, given the bodies' present transforms.
  void setInWorldSpace(const hkTransform& bodyATransform, const hkTransform& bodyBTransform,
                       const hkTransform& worldFrame);

  const hkTransform& getFrameA() const { return m_frameA; }
  const hkTransform& getFrameB() const { return m_frameB; }

  std::unique_ptr<btTypedConstraint> createBulletConstraint(btRigidBody& bodyA,
                                                            btRigidBody& bodyB) const override;

private:
  hkTransform m_frameA;
  hkTransform m_frameB;
};
