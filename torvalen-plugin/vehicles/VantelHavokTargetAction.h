#pragma once
#include <cstdint>

#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpUnaryAction.h"

class hkpWorld;

// The one controller through which the movers steer a rigid body (easy
// transform, path follower, simple sector movement). Each physics step it
// either keyframes the body towards a target pose (mode 0) or pushes it with
// a force towards a target velocity and turns it towards a target rotation
// (mode 1); mode 2 leaves it alone. The movers of a body share it: they find
// it on the body by its name "vantelTarget" and write its fields between
// steps on the main thread.
class VantelHavokTargetAction : public hkpUnaryAction {
public:
  static constexpr const char* ActionName = "vantelTarget";

  enum Mode : std::int32_t {
    Keyframe = 0,
    VelocityControl = 1,
    Inactive = 2,
  };

  // Below this velocity error (1 km/h) no force acts.
  static constexpr float MinVelocityError = 0.277778f;
  // Below this rotation error (2 degrees) the angular velocity is left alone.
  static constexpr float MinRotationError = 0.0349066f;

  explicit VantelHavokTargetAction(hkpEntity* body);
  ~VantelHavokTargetAction() override = default;

  // The body's target action, or null.
  static VantelHavokTargetAction* find(const hkpRigidBody* body);
  // The body's target action; a new one (inactive) is added to `world` when
  // the body has none. The caller gets a reference of its own (release it
  // with removeReference). Null without body or world.
  static VantelHavokTargetAction* findOrCreate(hkpRigidBody* body, hkpWorld* world);

  // Composes q onto the rotation of the next step only.
  void rotateBy(const hkQuaternion& q);

  void applyAction(const hkStepInfo& stepInfo) override;
  // Refused: the action belongs to one body.
  hkpAction* clone(const std::vector<hkpEntity*>& newEntities) const override;

  float mMaxForce = 40000.0f;
  float mFullForceSpeedDifference = 5.5555553f; // 20 km/h
  float mMaxAngularSpeed = 0.5f;
  float mFullTurnAngle = 0.17453292f; // 10 degrees
  float mKeyframeTime = 1.0f / 60.0f;
  hkVector4 mTargetVelocity;
  hkVector4 mTargetPosition;
  hkVector4 mStepOffset; // added to the next step's target, then cleared
  hkVector4 mForce;      // mode 1: applied every step until a new target replaces it
  hkQuaternion mTargetRotation;
  hkQuaternion mStepRotation; // composed onto the next step's target, then reset
  std::int32_t mVelocityTargetSet = 0;
  std::int32_t mKeyframeTargetSet = 0;
  std::int32_t mMode = Inactive;

private:
  void applyVelocityControl(float dt);
  void applyKeyframe(const hkStepInfo& stepInfo);
};
