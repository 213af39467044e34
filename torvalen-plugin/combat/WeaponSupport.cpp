/*
 * Holds free helpers that the secondary weapons share. They map a shooter's player record to a
 * damage source and write or clear a player's secondary cooldown gauge. They also resolve a
 * physics collidable to its game entity and that entity's take-damage caller, fetch the physics
 * world, and lay out a beam quad. None of them keeps state; each works only on its arguments.
 */
#include "combat/WeaponSupport.h"

#include <algorithm>

#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelHelper.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/VantelTexturePlane3D.h"

namespace WeaponSupport {

int damageSource(const VantelPlayerProperty* record) {
  // Null records and non-player records both give 2.
  return record && record->belongsToPlayer ? static_cast<int>(record->playerNumber) : 2;
}

void writeGauge(VantelPlayerProperty* record, int category, float remaining, float coolDown) {
  if (!record || !record->belongsToPlayer || category != Secondary)
    return;
  // A remaining time of 1.5 with a cooldown of 3 shows 0.5. Values outside the range are clamped,
  // and a zero cooldown shows 1 instead of dividing by zero.
  record->displayValue = coolDown == 0.0f ? 1.0f : std::clamp(remaining / coolDown, 0.0f, 1.0f);
}

void clearGauge(VantelPlayerProperty* record, int category) {
  if (record && record->belongsToPlayer && category == Secondary)
    record->displayValue = 0.0f;
}

// The lookup goes from the Havok rigid body to its engine wrapper and then to the wrapper's owner.
// A null at any step, or an owner that is not a VantelBaseEntity, yields null; the static_cast is
// made only after the type check.
VantelBaseEntity* entityOf(const hkpCollidable* collidable) {
  hkpRigidBody* body = collidable ? hkpGetRigidBody(collidable) : nullptr;
  vHavokRigidBody* engineBody = body ? vHavokRigidBody::FromHkRigidBody(body) : nullptr;
  VisTypedEngineObject_cl* owner = engineBody ? engineBody->GetOwner() : nullptr;
  if (!owner || !owner->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return nullptr;
  return static_cast<VantelBaseEntity*>(owner);
}

VantelTakeDamageInterfaceCaller* takeDamageCaller(VantelBaseEntity* entity) {
  VantelTakeDamageInterfaceCaller* caller = nullptr;
  // tryGetInterfaceCaller only looks up an existing caller, so caller stays null when the unit has
  // no take-damage caller.
  if (entity)
    VantelCompoundInterface::tryGetInterfaceCaller(entity->getCompoundInterface(), caller);
  return caller;
}

hkpWorld* physicsWorld() {
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  return physics ? physics->GetPhysicsWorld() : nullptr;
}

void placeBeam(VantelTexturePlane3D& beam, const hkvVec3& centre, const hkvVec3& d, float lengthScale) {
  const float length = d.getLength();
  // Resetting to a uniform scale of 1 first means the x and y scales below are not multiplied into
  // an old scale.
  beam.setScale(1.0f);
  // For example, lengthScale 0.5 with |d| = 8 gives an x scale of 4.
  beam.setScaleX(lengthScale * length);
  beam.setScaleY(3.0f);
  beam.setPosition(centre);
  // A zero-length d keeps the previous rotation and avoids dividing by zero.
  if (length > 0.0f) {
    hkvMat3 direction;
    VantelHelper::constructDirectionMatrix(d / length, direction, hkvVec3(0.0f, 0.0f, 1.0f));
    hkvMat3 fixed;
    fixed.setFromEulerAngles(-90.0f, 0.0f, 90.0f);
    // The fixed Euler rotation is applied after the direction matrix.
    beam.setRotationMatrix(direction * fixed);
  }
  beam.updateMeshBuffer();
}

} // namespace WeaponSupport
