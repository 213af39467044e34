/*
 * Breaks a part off its parent once, when the compound's on-die caller reports the part's death.
 * The components that move or drive the part, and its animation component, are removed. The part
 * is then detached, given a despawn timer and made visible in all bitmask bits, and it becomes a
 * dynamic debris body that starts with its parent's velocity plus a random push. A part without a
 * rigid body gets a convex one built from its mesh; a part with neither gets only the detach and
 * the timer.
 */
#include "combat/VantelOnDieDetachPhysicalize.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelHelper.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "physics/kit/hkpMotion.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelOnDieDetachPhysicalize, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelOnDieDetachPhysicalize)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;

// What moves or drives a part while it is attached.
constexpr const char* kPartComponents[] = {"VantelPathFollower", "VantelHavokKeyframedChild",
                                           "VantelBumper",       "VantelEasyTransform",
                                           "VantelWeaponTurret", "VantelHavokWheelComponent"};

// Null when the object is null or has no rigid body component.
VantelHavokRigidBody* rigidBodyOf(VisTypedEngineObject_cl* object) {
  return object ? object->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
}
} // namespace

void VantelOnDieDetachPhysicalize::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelOnDieDetachPhysicalize",
                                        " Komponente");
}

void VantelOnDieDetachPhysicalize::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelOnDieDetachPhysicalize::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelOnDieDetachPhysicalize::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelOnDieDetachPhysicalize::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelOnDieDetachPhysicalize::onDie(int, int) {
  // Runs once; a call with no owner does nothing and leaves that run unused.
  if (m_done || !m_owner)
    return;
  m_done = true;
  // Leaving the parent moves this component to a registry of its own: keep
  // it and the part alive for the whole death.
  VSmartPtr<VantelOnDieDetachPhysicalize> keep = this;
  VSmartPtr<VantelBaseEntity> part = m_owner;

  for (const char* type : kPartComponents) {
    if (IVObjectComponent* c = part->Components().GetComponentOfType(type))
      part->RemoveComponent(c);
  }
  // The engine's animation component stops its animation as it leaves.
  if (IVObjectComponent* animation = part->Components().GetComponentOfType("VAnimationComponent"))
    part->RemoveComponent(animation);

  // The parent's velocity is read before detaching, while GetParent still returns the parent. It
  // stays default-constructed when the parent has no body.
  hkvVec3 parentVelocity;
  if (VantelHavokRigidBody* parentBody = rigidBodyOf(part->GetParent()))
    parentVelocity = parentBody->GetLinearVelocity();
  part->DetachFromParent();

  // An existing despawn component gets DespawnDelay and is rearmed; otherwise a new one with that
  // delay is added.
  if (auto* despawn = part->Components().GetComponentOfType<VantelDespawnComponent>()) {
    despawn->SetDespawnDelay(DespawnDelay);
    despawn->rearm();
  } else {
    auto* added = new VantelDespawnComponent();
    added->mDespawnDelay = DespawnDelay;
    part->AddComponent(added);
  }
  // All 32 visibility bits are set on the detached part.
  part->SetVisibleBitmask(0xFFFFFFFFu);

  VantelHavokRigidBody* body = rigidBodyOf(part);
  // A part with no body and no mesh is left without physics.
  if (!body) {
    if (!part->GetMesh())
      return;
    // A dynamic body shaped like the part's model (its convex hull).
    body = new VantelHavokRigidBody();
    body->mCollisionLayer = CollisionLayer::Debris;
    // An AddComponent result other than 1 ends the death here, before InitConvexRb is called.
    if (part->AddComponent(body) != 1)
      return;
    body->InitConvexRb(part->GetMesh(), hkvVec3(1.0f, 1.0f, 1.0f),
                       vHavokRigidBody::InitTemplate{hkpMotion::MOTION_DYNAMIC, -1, DebrisMass});
  }
  // These settings apply to both an existing body and a new one, so a body of another motion type
  // also becomes dynamic debris with DebrisMass.
  body->SetCollisionLayer("Debris");
  body->SetMotionType(hkpMotion::MOTION_DYNAMIC);
  body->SetAngularDamping(0.5f);
  body->SetMass(DebrisMass);
  const float r1 = VantelHelper::sfrand(), r2 = VantelHelper::sfrand(), r3 = VantelHelper::sfrand(),
              r4 = VantelHelper::sfrand(), r5 = VantelHelper::sfrand();
  // Example: a parent moving at (10,0,0) with r1 = r2 = 0 gives (10,0,20). The spin adds 15 times
  // (r3, r4, r5) to the body's current spin.
  body->SetLinearVelocity(parentVelocity + hkvVec3(15.0f * r1, 15.0f * r2, 20.0f));
  body->SetAngularVelocity(body->GetAngularVelocity() + hkvVec3(r3, r4, r5) * 15.0f);
}
