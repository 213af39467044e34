/*
 * Floats a rigid body on a horizontal water plane. VantelHavokBuoyancyAction is a Havok unary
 * action; in each physics step it computes a force from the body's height and velocity and applies
 * it. The VantelHavokBuoyancy component creates this action in onStart from the owner's
 * VantelHavokRigidBody and adds it to the physics world. releaseAction removes the action and
 * drops its reference; onStart, onStop and the destructor all call it. Every world change is
 * bracketed by MarkForWrite and UnmarkForWrite on the physics module, and setWaterPlaneZPos is the
 * only setter that also updates a running action.
 */
#include "vehicles/VantelHavokBuoyancy.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelHavokBuoyancy, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokBuoyancy)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

VantelHavokBuoyancyAction::VantelHavokBuoyancyAction(hkpEntity* body, float waterPlaneZ, float maxUpForce,
                                                     float maxDragFactor, float depthForMaxForce)
    : hkpUnaryAction(body), m_waterPlaneZ(waterPlaneZ), m_maxUpForce(maxUpForce), m_maxDragFactor(maxDragFactor),
      m_depthForMaxForce(depthForMaxForce) {}

hkVector4 VantelHavokBuoyancyAction::forceAt(float z, const hkVector4& velocity) const {
  const float top = m_waterPlaneZ;
  const float bottom = top - m_depthForMaxForce;
  float t = 1.0f;
  // A zero depth leaves t at 1, so that body gets no force at all.
  if (top - bottom != 0.0f)
    t = z < bottom ? 0.0f : (z > top ? 1.0f : (z - bottom) / (top - bottom));
  const float s = 1.0f - t;
  // A body at or above the plane gets no force; the negated comparison also catches NaN.
  if (!(s > 0.0f))
    return hkVector4(0, 0, 0);
  const float s2 = s * s;
  // The drag term opposes the velocity on all three axes and, like the lift, scales with s².
  return hkVector4(0, 0, s2 * m_maxUpForce) - velocity * (m_maxDragFactor * s2);
}

void VantelHavokBuoyancyAction::applyAction(const hkStepInfo& stepInfo) {
  // The cast relies on the action being built around an hkpRigidBody, which onStart always does.
  auto* body = static_cast<hkpRigidBody*>(getEntity());
  if (!body)
    return;
  const hkVector4 force = forceAt(body->getPosition().z, body->getLinearVelocity());
  // A zero force returns early so that a body resting above the water is not woken.
  if (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f)
    return;
  // The body is activated first so that a sleeping body in the water reacts to the force.
  body->activate();
  body->applyForce(stepInfo.m_deltaTime, force);
}

void VantelHavokBuoyancy::VantelHavokBuoyancy_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mWaterPlaneZPos", &VantelHavokBuoyancy::mWaterPlaneZPos, "0.0",
                 "Auf welcher Höhe liegt die Wasseroberfläche?");
  vars->AddFloat("mMaxUpForce", &VantelHavokBuoyancy::mMaxUpForce, "50000.0",
                 "Was für eine Kraft soll maximal nach oben wirken?");
  vars->AddFloat("mDepthForMaxForce", &VantelHavokBuoyancy::mDepthForMaxForce, "0.5",
                 "Wie weit kann der Körper einsinken bis die maximale Kraft wirkt?");
  vars->AddFloat("mMaxDragFactor", &VantelHavokBuoyancy::mMaxDragFactor, "500",
                 "Eine art zusätzliches Damping im Wasser.");
}

VantelHavokBuoyancy::~VantelHavokBuoyancy() {
  releaseAction();
}

BOOL VantelHavokBuoyancy::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  // The component requires a VantelHavokRigidBody because onStart takes its Havok body from that
  // component.
  if (!object->Components().GetComponentOfType(VantelHavokRigidBody::GetClassTypeId())) {
    error = "VantelHavokBuoyancy needs a VantelHavokRigidBody on the same VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

void VantelHavokBuoyancy::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokBuoyancy::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mWaterPlaneZPos << mMaxUpForce << mDepthForMaxForce << mMaxDragFactor;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokBuoyancy", " Komponente"))
    return;
  // The values are read into locals so that a failed read leaves all four members unchanged.
  float plane = 0.0f, up = 0.0f, depth = 0.0f, drag = 0.0f;
  ar >> plane >> up >> depth >> drag;
  if (ar.hasError())
    return;
  mWaterPlaneZPos = plane;
  mMaxUpForce = up;
  mDepthForMaxForce = depth;
  mMaxDragFactor = drag;
}

void VantelHavokBuoyancy::releaseAction() {
  if (!m_action)
    return;
  // Without a module the write lock is skipped, but the action is still released.
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  // The action is removed from a world only if it is in one.
  if (hkpWorld* world = m_action->getWorld())
    world->removeAction(m_action);
  // The reference taken at creation is dropped here, after which the action may be freed, so the
  // pointer is cleared.
  m_action->removeReference();
  m_action = nullptr;
  if (module)
    module->UnmarkForWrite();
}

void VantelHavokBuoyancy::onStart() {
  // Releasing first means a repeated onStart replaces the action instead of adding a second one.
  releaseAction();
  auto* rb = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  hkpRigidBody* body = rb ? rb->GetHkRigidBody() : nullptr;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
  // With no body or world, no action is made; setWaterPlaneZPos then only stores the value.
  if (!body || !world)
    return;
  module->MarkForWrite();
  // The action copies these four values now, so later changes to the members other than the plane
  // do not reach it.
  m_action = new VantelHavokBuoyancyAction(body, mWaterPlaneZPos, mMaxUpForce, mMaxDragFactor, mDepthForMaxForce);
  world->addAction(m_action);
  module->UnmarkForWrite();
}

void VantelHavokBuoyancy::setWaterPlaneZPos(float z) {
  mWaterPlaneZPos = z;
  if (!m_action)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  // The write happens under the lock because applyAction reads this value during the physics step.
  m_action->m_waterPlaneZ = z;
  if (module)
    module->UnmarkForWrite();
}

void VantelHavokBuoyancy::onStop() {
  releaseAction();
}
