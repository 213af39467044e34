/*
 * Keeps a boss entity ahead of the nearest player by setting a velocity on a Havok action after
 * each physics step. onStart builds a HavokBossAction around the owner's rigid body, adds the
 * rigid bodies of all its descendants, and adds the action to the world. After each Havok update,
 * OnHandleCallback gathers children created later (once), works out the speed from the boss's y
 * lead over the nearest player, and writes it to the action. The action makes the boss and its
 * children keyframed, holds a reference to each, and lets go of children that stop being keyframed
 * or fixed. Every write to the physics world is wrapped in MarkForWrite and UnmarkForWrite.
 */
#include "combat/VantelBoss.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelPlayerManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelhkpVehicleInstance.h"

VTYPE_IMPLEMENT(VantelBoss, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBoss)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;

// Returns null when the object is null, has no VantelHavokRigidBody, or that component has no
// Havok body.
hkpRigidBody* bodyOf(VisTypedEngineObject_cl* object) {
  auto* rb = object ? object->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  return rb ? rb->GetHkRigidBody() : nullptr;
}

void makeKeyframed(hkpRigidBody* body) {
  body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                      HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
}
} // namespace

// --- HavokBossAction ---------------------------------------------------------------------

HavokBossAction::HavokBossAction(hkpRigidBody* bossBody) : m_boss(bossBody) {
  if (m_boss) {
    // The action holds a reference on each body it drives, and the destructor releases it.
    m_boss->addReference();
    makeKeyframed(m_boss);
  }
}

HavokBossAction::~HavokBossAction() {
  for (Child& c : m_children)
    c.body->removeReference();
  m_children.clear();
  if (m_boss)
    m_boss->removeReference();
}

void HavokBossAction::addChild(hkpRigidBody* child) {
  // Null, the boss itself and children already held are skipped, so repeated scans of the scene
  // graph add each body only once.
  if (!child || child == m_boss ||
      std::any_of(m_children.begin(), m_children.end(), [child](const Child& c) { return c.body == child; }))
    return;
  Child entry;
  entry.body = child;
  entry.offset = child->getPosition() - (m_boss ? m_boss->getPosition() : hkVector4());
  child->addReference();
  m_children.push_back(entry);
  // onStart adds children before the action is in the world; then getWorld is null, the child is
  // only recorded, and getEntities reports it when the action is added.
  if (hkpWorld* world = getWorld())
    world->attachActionToEntity(this, child);
  makeKeyframed(child);
}

void HavokBossAction::removeChild(std::size_t i) {
  // Swap-and-pop, so order is not kept. The reference is dropped last, after the world no longer
  // links the body to this action.
  hkpRigidBody* body = m_children[i].body;
  if (hkpWorld* world = getWorld())
    world->detachActionFromEntity(this, body);
  m_children[i] = m_children.back();
  m_children.pop_back();
  body->removeReference();
}

void HavokBossAction::applyAction(const hkStepInfo&) {
  if (!m_boss)
    return;
  m_boss->activate();
  // The boss and every held child get the same linear velocity, so keyframed children move along
  // with it.
  m_boss->setLinearVelocity(m_velocity);
  for (std::size_t i = 0; i < m_children.size();) {
    hkpRigidBody* child = m_children[i].body;
    // A child no longer keyframed or fixed is let go; i is not advanced because the entry swapped
    // into i must be checked too.
    if (!child->isFixedOrKeyframed()) {
      removeChild(i); // the last entry now sits at i
      continue;
    }
    child->activate();
    child->setLinearVelocity(m_velocity);
    ++i;
  }
}

void HavokBossAction::getEntities(std::vector<hkpEntity*>& entitiesOut) {
  if (m_boss)
    entitiesOut.push_back(m_boss);
  for (const Child& c : m_children)
    entitiesOut.push_back(c.body);
}

void HavokBossAction::entityRemovedCallback(hkpEntity* entity) {
  if (!entity)
    return;
  if (entity == m_boss) {
    // Losing the boss takes the whole action out of the world.
    if (hkpWorld* world = getWorld())
      world->removeAction(this);
    return;
  }
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].body == entity) {
      removeChild(i);
      return;
    }
  }
}

hkpAction* HavokBossAction::clone(const std::vector<hkpEntity*>&) const {
  Vision::Error.Warning("Cloning not implemented (VantelBoss, line 32)");
  return nullptr;
}

// --- VantelBoss --------------------------------------------------------------------------------

void VantelBoss::VantelBoss_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelBoss;
  vars->AddFloat("mTargetDistanceY", &C::mTargetDistanceY, "20.0",
                 "Was für einen Abstand soll eingehalten werden? (Bis jetzt nur y Richtung möglich!!)");
  vars->AddFloat("mStoppingDistanceY", &C::mStoppingDistanceY, "40.0",
                 "In was für einer Entfernung soll abrupt stehen geblieben werden (um auf den Spieler zu warten)");
  vars->AddFloat("mMinSpeed", &C::mMinSpeed, "8.333", "Wie schnell soll der Boss mindestens unterwegs sein? (m/s!!)");
  vars->AddFloat("mMaxSpeed", &C::mMaxSpeed, "30.555", "Wie schnell soll der Boss maximal unterwegs sein? (m/s!!)");
  vars->AddFloat("mAcceleration", &C::mAcceleration, "20.0", "Wie stark darf der Boss beschleunigen? (m/s²!!)");
  vars->AddFloat("mDeceleration", &C::mDeceleration, "10.0", "Wie stark darf der Boss bremsen? (m/s²!!)");
  vars->AddFloat("mDistanceForMaxImpulse", &C::mDistanceForMaxImpulse, "20.0",
                 "Ab welcher Entfernung soll die Beschleunigung maximal sein?");
}

VantelBoss::~VantelBoss() {
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
  releaseAction();
}

void VantelBoss::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mTargetDistanceY << mStoppingDistanceY << mMinSpeed << mMaxSpeed << mAcceleration
       << mDeceleration << mDistanceForMaxImpulse;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelBoss", " Komponente"))
    return;
  float values[7] = {};
  for (float& v : values)
    ar >> v;
  if (ar.hasError())
    return;
  mTargetDistanceY = values[0];
  mStoppingDistanceY = values[1];
  mMinSpeed = values[2];
  mMaxSpeed = values[3];
  mAcceleration = values[4];
  mDeceleration = values[5];
  mDistanceForMaxImpulse = values[6];
}

void VantelBoss::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelBoss::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  if (!object->Components().GetComponentOfType<VantelHavokRigidBody>()) {
    error = "VlHavokChassisComponent needs a VantelHavokRigidBody on the same Entity";
    return FALSE;
  }
  return TRUE;
}

void VantelBoss::onStart() {
  // Registering comes first, so a restart gets the callback again even when the action already
  // exists.
  Vantel::registerOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
  // The action is built only once; after onStop it stays, and the callback sets its speed again on
  // the next start.
  if (m_action)
    return;
  hkpRigidBody* body = bodyOf(m_owner);
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
  // Without a body or a world no action is built, and OnHandleCallback then returns at once.
  if (!body || !world)
    return;
  module->MarkForWrite();
  m_action = new HavokBossAction(body);
  addChildBodies(m_owner);
  // The starting velocity is m_currentSpeed along y, which is 8 m/s for a new component.
  m_action->setVelocity(hkVector4(0.0f, m_currentSpeed, 0.0f, 0.0f));
  world->addAction(m_action);
  module->UnmarkForWrite();
}

void VantelBoss::onStop() {
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
  // A stopped boss stands still: the action stays in the world but no longer
  // drives it on.
  if (m_action) {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    if (module)
      module->MarkForWrite();
    m_action->setVelocity(hkVector4());
    if (module)
      module->UnmarkForWrite();
  }
}

void VantelBoss::addChildBodies(VisObject3D_cl* object) {
  // Walks the whole subtree depth-first, so bodies on grandchildren are driven too; m_action must
  // already exist.
  for (int i = 0; i < object->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object->GetChild(i);
    if (!child)
      continue;
    if (hkpRigidBody* body = bodyOf(child))
      m_action->addChild(body);
    addChildBodies(child);
  }
}

void VantelBoss::releaseAction() {
  if (!m_action)
    return;
  // Only the component's reference is dropped here; the action is not removed from the world.
  m_action->removeReference();
  m_action = nullptr;
}

void VantelBoss::updateSpeed(float lead, float dt) {
  // More than mStoppingDistanceY ahead: the speed is set to 0, bypassing mMinSpeed, until the
  // player catches up.
  if (lead > mStoppingDistanceY) {
    m_currentSpeed = 0.0f;
    return;
  }
  float change = 0.0f;
  // Too far ahead: brake by up to mDeceleration, scaled by the lead against
  // mDistanceForMaxImpulse. Example: lead 30, limit 20 gives f = 1; with dt 1/60 and deceleration
  // 10 the change is about -0.167 m/s.
  if (lead > mTargetDistanceY) {
    const float f = mDistanceForMaxImpulse == 0.0f ? 1.0f
                    : lead < 0.0f                  ? 0.0f
                    : lead > mDistanceForMaxImpulse
                        ? 1.0f
                        : lead / mDistanceForMaxImpulse;
    change = -(f * dt * mDeceleration);
  } else if (lead < mTargetDistanceY) {
    // Behind the target distance: accelerate, scaled by clampedLinearFactor of the lead over the
    // range 0 to mDistanceForMaxImpulse.
    change = clampedLinearFactor(lead, 0.0f, mDistanceForMaxImpulse) * dt * mAcceleration;
  }
  // The speed stays between mMinSpeed and mMaxSpeed. If the maximum is below the minimum, the
  // speed is held at mMinSpeed, and std::max keeps clamp's low bound no higher than its high
  // bound.
  m_currentSpeed = std::clamp(m_currentSpeed + change, mMinSpeed, std::max(mMinSpeed, mMaxSpeed));
}

void VantelBoss::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelAfterHavokUpdateCallback || !m_action || !m_owner)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (!m_childrenGathered) {
    // A prefab or a scene makes the children after their parent has started:
    // the ones that were not there at the start join at the first step.
    m_childrenGathered = true;
    if (module)
      module->MarkForWrite();
    addChildBodies(m_owner);
    if (module)
      module->UnmarkForWrite();
  }
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  const bool anyPlayer = players && (players->getPlayerEntity(PlayerNumber::Player1) ||
                                     players->getPlayerEntity(PlayerNumber::Player2));
  // Without a player there is nothing to keep ahead of: the speed holds.
  if (anyPlayer) {
    const hkvVec3 position = m_owner->GetPosition();
    // A positive lead means the boss is further along +y than the nearest player.
    const float lead = position.y - players->getNearestPlayerPosition(position).y;
    // dt is the length of the last Havok step, or 1/60 s when there is no HavokManager.
    const float dt = HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration : 1.0f / 60.0f;
    updateSpeed(lead, dt);
  }
  if (module)
    module->MarkForWrite();
  // The velocity is written on every step, also when there is no player, so a restarted boss moves
  // again at its held speed.
  m_action->setVelocity(hkVector4(0.0f, m_currentSpeed, 0.0f, 0.0f));
  if (module)
    module->UnmarkForWrite();
}
