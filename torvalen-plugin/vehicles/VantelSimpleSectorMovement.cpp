/*
 * On each after-physics event, update reads the body's position and asks the global sector mapper
 * for the track direction there. It turns throttle and steering from the compound's input property
 * into a target velocity and a rotation on the body's shared target action. The vertical part is a
 * correction towards mZTarget, proportional to the height error. onStart takes the action,
 * switches it to velocity control with the editor's force and angular-speed limits, and registers
 * for the event. onStop and the destructor deregister and release the one reference, and update
 * does nothing until attachToCompound has supplied the input property.
 */
#include "vehicles/VantelSimpleSectorMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/math/hkvMat3.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelInputProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokTargetAction.h"

VTYPE_IMPLEMENT(VantelSimpleSectorMovement, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelSimpleSectorMovement)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// Converts the steering yaw from degrees to radians for the quaternion.
constexpr float kDegreesToRadians = 0.0174533f;

// Returns null when there is no owner or the owner has no VantelHavokRigidBody component.
hkpRigidBody* bodyOf(VisTypedEngineObject_cl* owner) {
  auto* rb = owner ? owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  return rb ? rb->GetHkRigidBody() : nullptr;
}
} // namespace

void VantelSimpleSectorMovement::VantelSimpleSectorMovement_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelSimpleSectorMovement;
  vars->AddFloat("mMaxFrontbackVelocity", &C::mMaxFrontbackVelocity, "30.0",
                 "Wie schnell darf der Rigidbody maximal in FrontBack Richtung werden? (in meter/sekunde!)");
  vars->AddFloat("mMaxLeftRightVelocity", &C::mMaxLeftRightVelocity, "20.0",
                 "Wie schnell darf der Rigidbody maximal in LeftRight Richtung werden? (in meter/sekunde!)");
  vars->AddFloat("mMaxForce", &C::mMaxForce, "40000.0",
                 "Mit welcher Kraft darf der Geschwindigkeitswunsch umgesetzt werden?");
  vars->AddFloat("mMaxTorque", &C::mMaxTorque, "0.5",
                 "Mit welcher Kraft darf der Rotationswunsch umgesetzt werden?");
  vars->AddFloat("mZTarget", &C::mZTarget, "2.0",
                 "Auf welcher (absoluten) Höhe soll der Rigidbody gehalten werden?");
  vars->AddFloat("mSteeringRotation", &C::mSteeringRotation, "5.0",
                 "Wie stark soll sich der Rigidbody beim Lenken drehen?");
  vars->AddFloat("mMaxUpDownCorrectionForce", &C::mMaxUpDownCorrectionForce, "50.0",
                 "Mit welcher Kraft soll er sein zTarget maximal erzwingen?");
}

VantelSimpleSectorMovement::~VantelSimpleSectorMovement() {
  // Deregisters first so the event can no longer reach the component while it is destroyed.
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  releaseAction();
}

BOOL VantelSimpleSectorMovement::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  // A body is required, because without one onStart takes no action and update never moves
  // anything.
  if (!object->Components().GetComponentOfType<VantelHavokRigidBody>()) {
    error = "VantelSimpleSectorMovement needs a VantelHavokRigidBody on the same VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

void VantelSimpleSectorMovement::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelSimpleSectorMovement::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mMaxFrontbackVelocity << mMaxLeftRightVelocity << mMaxForce << mMaxTorque
       << mZTarget << mSteeringRotation << mMaxUpDownCorrectionForce;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelSimpleSectorMovement",
                                        " Komponente"))
    return;
  // Reads in the same order the save path writes.
  ar >> mMaxFrontbackVelocity >> mMaxLeftRightVelocity >> mMaxForce >> mMaxTorque >> mZTarget >>
      mSteeringRotation >> mMaxUpDownCorrectionForce;
}

void VantelSimpleSectorMovement::attachToCompound(VantelCompoundInterface* compound) {
  // The input property is shared through the compound; detachFromCompound clears it, after which
  // update returns early.
  m_input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
}

void VantelSimpleSectorMovement::onStart() {
  if (hkpRigidBody* body = bodyOf(m_owner)) {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    // An action is taken only once, so starting again while holding one keeps the existing
    // reference.
    if (module && module->GetPhysicsWorld() && !m_action) {
      module->MarkForWrite();
      m_action = VantelHavokTargetAction::findOrCreate(body, module->GetPhysicsWorld());
      module->UnmarkForWrite();
    }
    if (m_action) {
      // Another mover already using the action only triggers a warning, and velocity control then
      // replaces its mode.
      if (m_action->mMode != VantelHavokTargetAction::Inactive)
        Vision::Error.Warning(
            "Es kann auf einer Entity nur EIN VantelEasyTransform mit additive=FALSE oder EIN "
            "VantelSimpleMovement geben!!");
      m_action->mMode = VantelHavokTargetAction::VelocityControl;
      // The limits are copied at start, so later edits take effect only on the next onStart.
      m_action->mMaxForce = mMaxForce;
      m_action->mMaxAngularSpeed = mMaxTorque;
    }
  }
  // Registers even without a body; update then returns at its first check.
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
}

void VantelSimpleSectorMovement::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  releaseAction();
}

void VantelSimpleSectorMovement::releaseAction() {
  if (!m_action)
    return;
  m_action->removeReference();
  m_action = nullptr;
}

void VantelSimpleSectorMovement::OnHandleCallback(IVisCallbackDataObject_cl*) {
  update();
}

void VantelSimpleSectorMovement::update() {
  hkpRigidBody* body = bodyOf(m_owner);
  // Without an action, input, body or a world for the action, nothing is written.
  if (!m_action || !m_input || !body || !m_action->getWorld())
    return;
  const hkVector4 position = body->getPosition();

  // Height: pulled up by at most one metre's worth, pushed down by any.
  const float error = std::min(mZTarget - position.z, 1.0f);
  // A non-finite height or target gives no vertical correction rather than passing NaN into the
  // action.
  const float vertical = std::isfinite(error) ? mMaxUpDownCorrectionForce * error : 0.0f;

  // Forward along the track; off the track (or without a map) there is no
  // direction to follow, so the body holds its place and its rotation target.
  hkvVec3 forward(0.0f, 0.0f, 0.0f);
  if (const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager) {
    const SectorInterpolationParams where =
        mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
    if (where.isOnTrack())
      forward = hkvVec3(where.dirX, where.dirY, 0.0f);
  }
  const float length = forward.getLength();
  // The negated comparison also rejects a NaN length.
  if (!(length > 1e-6f) || !std::isfinite(length)) {
    m_action->mTargetVelocity = hkVector4(0.0f, 0.0f, vertical);
    m_action->mVelocityTargetSet = 1;
    m_action->mKeyframeTargetSet = 1;
    return;
  }
  forward /= length;

  hkvMat3 direction;
  VantelHelper::constructDirectionMatrix(forward, direction, hkvVec3(0.0f, 0.0f, 1.0f));
  // Column 0 of the direction matrix serves as the sideways axis for steering.
  const hkvVec3 side = direction.getColumn(0);
  // Non-finite input counts as no input.
  const float throttle = std::isfinite(m_input->throttle) ? m_input->throttle : 0.0f;
  const float steering = std::isfinite(m_input->steering) ? m_input->steering : 0.0f;
  const hkvVec3 planar =
      forward * (throttle * mMaxFrontbackVelocity) + side * (steering * mMaxLeftRightVelocity);
  m_action->mTargetVelocity = hkVector4(planar.x, planar.y, vertical);
  m_action->mVelocityTargetSet = 1;
  m_action->mKeyframeTargetSet = 1;

  const hkQuaternion alongTrack = vHavokConversionUtils::VisMatToHkQuat(direction);
  // Yaw about world z has the opposite sign to steering: full steering 1 with 5 degrees gives -5
  // degrees, about -0.087 rad, composed with the along-track orientation.
  const hkQuaternion steer(hkVector4(0.0f, 0.0f, 1.0f), -(mSteeringRotation * steering) * kDegreesToRadians);
  m_action->mTargetRotation = alongTrack * steer;
}
