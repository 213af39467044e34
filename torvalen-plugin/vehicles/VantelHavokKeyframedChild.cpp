/*
 * Ties the Havok body of an entity to the body of its scene graph parent, in one of two ways
 * chosen by mConstraintBased. In action mode onStart records the child's pose in the parent's
 * frame, makes the child keyframed and adds a HavokKeyframedChildAction. That action places the
 * child at the recorded pose every physics step and gives it the parent's linear velocity. In
 * constraint mode onStart adds a fixed constraint that holds the present relative pose. At most
 * one of m_action and m_constraint is set; unbind, run from onStop and the destructor, removes and
 * releases whichever exists.
 */
#include "vehicles/VantelHavokKeyframedChild.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpConstraintInstance.h"
#include "physics/kit/hkpFixedConstraintData.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelHavokKeyframedChild, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokKeyframedChild)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// The collidable quality the carried child gets.
constexpr int kChildQualityType = 9;

// Returns null for a null object, or for one without a VantelHavokRigidBody or without a Havok
// body.
hkpRigidBody* bodyOf(VisTypedEngineObject_cl* object) {
  auto* rb = object ? object->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  return rb ? rb->GetHkRigidBody() : nullptr;
}
} // namespace

// --- HavokKeyframedChildAction ---------------------------------------------------------

HavokKeyframedChildAction::HavokKeyframedChildAction(hkpEntity* parent, hkpEntity* child,
                                                     const hkTransform& relative)
    : hkpBinaryAction(parent, child), m_relative(relative) {}

void HavokKeyframedChildAction::applyAction(const hkStepInfo&) {
  hkpRigidBody* parent = m_entityA;
  hkpRigidBody* child = m_entityB;
  if (!parent || !child)
    return;
  // Only position and orientation follow the parent; the child's angular velocity is left as it
  // is.
  child->setTransform(parent->getTransform() * m_relative);
  // Wakes the child so that a sleeping child still moves with the parent.
  if (!child->isActive())
    child->activate();
  child->setLinearVelocity(parent->getLinearVelocity());
}

hkpAction* HavokKeyframedChildAction::clone(const std::vector<hkpEntity*>&) const {
  // Returns null, so the action is never copied to other bodies.
  Vision::Error.Warning("Cloning not implemented");
  return nullptr;
}

// --- VantelHavokKeyframedChild ------------------------------------------------------------

void VantelHavokKeyframedChild::VantelHavokKeyframedChild_BuildVarList(VisVariableList_cl* vars) {
  vars->AddBool("mConstraintBased", &VantelHavokKeyframedChild::mConstraintBased, "FALSE",
                "Soll das Child mit einem Havok Constraint an das Parent gebunden werden? (Aufwändiger, aber "
                "nur so wirken kollisionen mit dem Child auch auf das Parent)");
}

VantelHavokKeyframedChild::~VantelHavokKeyframedChild() {
  unbind();
}

BOOL VantelHavokKeyframedChild::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  if (!object->Components().GetComponentOfType<VantelHavokRigidBody>()) {
    error = "VantelHavokKeyframedChild needs a VantelHavokRigidBody on the same VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

void VantelHavokKeyframedChild::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokKeyframedChild::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The BOOL is written as a fixed-width 32-bit integer. Loading reads it into a local and
    // copies it only after an error-free read.
    ar << kArchiveVersion << static_cast<std::int32_t>(mConstraintBased);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokKeyframedChild",
                                        " Komponente"))
    return;
  std::int32_t constraintBased = 0;
  ar >> constraintBased;
  if (!ar.hasError())
    mConstraintBased = constraintBased;
}

void VantelHavokKeyframedChild::onStart() {
  // Already bound: a second start keeps the existing binding.
  if (m_action || m_constraint)
    return;
  hkpRigidBody* child = bodyOf(m_owner);
  hkpRigidBody* parent = m_owner ? bodyOf(m_owner->GetParent()) : nullptr;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
  // Both bodies and the world are checked before the world is marked, so the early returns leave
  // no mark behind.
  if (!child || !parent) {
    Vision::Error.Warning(
        "VantelHavokKeyframedChild konnte nicht initialisiert werden, entweder das Parent oder "
        "das Child hatte keinen VantelHavokRigidBody!");
    return;
  }
  if (!world)
    return;
  // Every world change below happens between this write mark and the unmark at the end.
  module->MarkForWrite();
  if (mConstraintBased) {
    auto* data = new hkpFixedConstraintData;
    // The parent's pivot is its own frame, and the child's pivot is that same frame expressed in
    // the child's space. The constraint therefore holds the poses the two bodies have now.
    data->setInBodySpace(hkTransform(), child->getTransform().getInverse() * parent->getTransform());
    m_constraint = new hkpConstraintInstance(parent, child, data);
    // The creating reference to the data is dropped here, and the constraint instance keeps the
    // data alive.
    data->removeReference();
    world->addConstraint(m_constraint);
  } else {
    // This is the child's pose in the parent's frame. Example: with no rotation, a parent at x =
    // 10 and a child at x = 12 give a relative offset of 2, so when the parent reaches x = 20 the
    // action places the child at x = 22.
    const hkTransform relative = parent->getTransform().getInverse() * child->getTransform();
    m_action = new HavokKeyframedChildAction(parent, child, relative);
    world->addAction(m_action);
    // As a keyframed body, the child is moved by the action and is not pushed back by collisions;
    // constraint mode covers that case.
    child->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                         HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    child->getCollidableRw()->setQualityType(kChildQualityType);
  }
  module->UnmarkForWrite();
}

void VantelHavokKeyframedChild::onStop() {
  unbind();
}

void VantelHavokKeyframedChild::unbind() {
  // Nothing to do when neither binding exists, so repeated calls do nothing.
  if (!m_action && !m_constraint)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  // The child keeps its keyframed motion type.
  if (m_action) {
    // The action is removed from the world only while it is still in one; then the reference held
    // since creation is released.
    if (hkpWorld* world = m_action->getWorld())
      world->removeAction(m_action);
    m_action->removeReference();
    m_action = nullptr;
  }
  if (m_constraint) {
    // The constraint follows the same steps as the action: removed from its world if it has one,
    // then released.
    if (hkpWorld* world = m_constraint->getWorld())
      world->removeConstraint(m_constraint);
    m_constraint->removeReference();
    m_constraint = nullptr;
  }
  if (module)
    module->UnmarkForWrite();
}
