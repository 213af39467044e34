/*
 * Gives a short push or pull to nearby objects when a trigger shot of its category arrives.
 * triggerShot marks the component active, and in NearestEnemies mode also takes the victim list
 * from the level manager at that moment. After every Havok update, OnHandleCallback passes the
 * physics step time to step, which in TriggerBox mode refreshes the victims from the trigger box
 * on each step and applies one impulse per victim until mDuration has elapsed. onStart registers
 * the callback and looks up the box, onStop deregisters, and each run resets itself so the next
 * trigger can start again.
 */
#include "combat/VantelPushNPullObjects.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTriggerBox.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerProperty.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelPushNPullObjects, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelPushNPullObjects)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
}

void VantelPushNPullObjects::VantelPushNPullObjects_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelPushNPullObjects;
  // The default strings match the header's member initializers, and the enum order matches the
  // Mode values.
  vars->AddEnum("mMode", &C::mMode, "NearestEnemies/TriggerBox", "TriggerBox",
                "Soll es über Nearest Enemies(schneller, aber nur Enemies) oder über eine Triggerbox "
                "(VantelTriggerBox Komponente nicht vergessen!) laufen?");
  vars->AddFloat("mDistance", &C::mDistance, "50.0",
                 "Wie weit soll die Anziehungskraft wirken? (bis zu dieser Entfernung nimmt die Kraft linear ab)");
  vars->AddInt("mNumberOfEnemies", &C::mNumberOfEnemies, "16",
               "Wie viele Gegner soll es betreffen? (nur bei mMode = NearestEnemies)");
  vars->AddFloat("mStrength", &C::mStrength, "100.0",
                 "Wie stark ist die Zugkraft? (negativ zieht an, positiv stösst ab)");
  vars->AddFloat("mNormMass", &C::mNormMass, "-1.0",
                 "Bei dieser Masse wird genau mForceStrength ausgeübt, bei doppelter Masse die doppelte Kraft etc. "
                 "(bei -1 wird immer die gleiche Kraft ausgeübt)");
  vars->AddFloat("mDuration", &C::mDuration, "0.5", "Wie lange soll die Kraft ausgeübt werden?");
  vars->AddFloat("mCoolDown", &C::mCoolDown, "1.0",
                 "Wie lange soll gewartet werden, bevor man wieder auslösen kann? (Wenn eine VantelShot auf dem "
                 "Objekt ist, zählt der coolDown der VantelShot)");
  vars->AddEnum("mShootCategory", &C::mShootCategory, "Primary/Secondary", "Secondary",
                "Ist dies eine Primär- oder eine Sekundärwaffe?");
}

VantelPushNPullObjects::~VantelPushNPullObjects() {
  // Covers destruction while still registered; onStop deregisters the same way.
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
}

void VantelPushNPullObjects::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The field order here must stay the same as the read below.
    ar << kArchiveVersion << mDistance << mNumberOfEnemies << mStrength << mNormMass << mDuration << mCoolDown
       << mShootCategory << mMode;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelPushNPullObjects", ""))
    return;
  // Values are read into locals and copied only when the archive reports no error, so a failed
  // load leaves the fields as they were.
  float distance = 0, strength = 0, normMass = 0, duration = 0, coolDown = 0;
  std::int32_t count = 0, category = 0, mode = 0;
  ar >> distance >> count >> strength >> normMass >> duration >> coolDown >> category >> mode;
  if (ar.hasError())
    return;
  mDistance = distance;
  mNumberOfEnemies = count;
  mStrength = strength;
  mNormMass = normMass;
  mDuration = duration;
  mCoolDown = coolDown;
  mShootCategory = category;
  mMode = mode;
}

void VantelPushNPullObjects::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelPushNPullObjects::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelPushNPullObjects::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
}

void VantelPushNPullObjects::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelTriggerShotInterfaceCaller>(compound, this);
  m_record = nullptr;
}

void VantelPushNPullObjects::onStart() {
  Vantel::registerOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
  // Without a box, TriggerBox mode never fills the victim list, so a trigger runs its full
  // duration without pushing anything.
  if (mMode == TriggerBox && m_owner) {
    m_box = m_owner->Components().GetComponentOfType<VantelTriggerBox>();
    if (!m_box)
      Vision::Error.Warning("VantelPushNPullObjects: Wenn mMode auf TriggerBox steht, braucht es auf der selben "
                            "Entity auch eine VantelTriggerBox Komponente!!");
  }
  // Every start begins idle with a full duration.
  m_active = false;
  m_timeLeft = mDuration;
  m_coolDownTime = mCoolDown;
}

void VantelPushNPullObjects::onStop() {
  m_box = nullptr;
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback, this, m_registered);
}

void VantelPushNPullObjects::triggerShot(int category) {
  if (category != mShootCategory || m_active || !m_owner)
    return;
  // Refuses while the player's displayValue is above zero, the gauge a VantelShot on the same unit
  // fills during its secondary cooldown.
  if (m_record && m_record->displayValue > 0.0f)
    return;
  if (mMode == NearestEnemies) {
    // The enemies are picked once per trigger and pushed on every step of the run; those that move
    // beyond mDistance get no force from forceAt.
    m_victims.clear();
    if (const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager) {
      const hkvVec3 p = m_owner->GetPosition();
      DynArray_cl<VisBaseEntity_cl*> nearest = levels->getEnemiesInRange(p.x, p.y, p.z, mDistance, mNumberOfEnemies);
      for (int i = 0; i < nearest.GetSize(); ++i) {
        if (VisBaseEntity_cl* e = nearest.Get(i))
          m_victims.emplace_back(e);
      }
    }
  }
  m_active = true;
}

void VantelPushNPullObjects::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback)
    step(HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration : 1.0f / 60.0f);
}

void VantelPushNPullObjects::step(float dt) {
  if (!m_active)
    return;
  // Example: mDuration 0.5 with 1/60 s steps pushes on about 29 steps; the step that brings the
  // time to zero or below ends the run.
  m_timeLeft -= dt;
  if (m_timeLeft > 0.0f) {
    if (mMode == TriggerBox && m_box) {
      m_victims.clear();
      for (VisBaseEntity_cl* e : m_box->getEntitiesInside())
        m_victims.emplace_back(e);
    }
    // The loop walks a copy, so it is unaffected if m_victims changes during a push.
    const std::vector<VSmartPtr<VisBaseEntity_cl>> victims = m_victims;
    for (const VSmartPtr<VisBaseEntity_cl>& victim : victims)
      push(victim, dt);
  } else {
    // Resetting here readies the next triggerShot, which refuses while m_active is set.
    m_active = false;
    m_timeLeft = mDuration;
    m_victims.clear();
  }
}

// Returns an impulse along v, the offset from the owner to the body, so a positive mStrength
// pushes away and a negative one pulls in. It falls linearly from full strength at the owner to
// zero at mDistance and is scaled by dt. Example: mDistance 50, mStrength 100, mNormMass -1, d 10
// and dt 1/60 give f 0.2 and a length of 0.8 * 100 * 1000 / 60, about 1333.
hkvVec3 VantelPushNPullObjects::forceAt(const hkvVec3& v, float mass, float dt) const {
  const float d = v.getLength();
  // At the owner's own position there is no direction to push along.
  if (!(d > 0.0f) || !(d < mDistance))
    return hkvVec3();
  // With mNormMass set, strength grows with mass: mNormMass 500 and a body of mass 250 give s =
  // 50.
  const float s = mNormMass != -1.0f && mNormMass != 0.0f ? mass * mStrength / mNormMass : mStrength;
  const float f = mDistance == 0.0f ? 1.0f : d / mDistance;
  return v / d * ((1.0f - f) * s * 1000.0f * dt);
}

void VantelPushNPullObjects::push(VisBaseEntity_cl* victim, float dt) {
  // Victims removed since they were gathered are skipped.
  if (!victim || victim->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) || !m_owner)
    return;
  // The own unit (the buggy carrying the weapon) is never pushed.
  if (victim == m_owner || victim == m_owner->GetParent())
    return;
  // Entities of the owner's own compound are spared too, when the owner has one.
  if (victim->IsOfType(VantelBaseEntity::GetClassTypeId()) &&
      static_cast<VantelBaseEntity*>(victim)->getCompoundInterface() == m_owner->getCompoundInterface() &&
      m_owner->getCompoundInterface())
    return;
  auto* body = victim->Components().GetComponentOfType<VantelHavokRigidBody>();
  // Only bodies with a VantelHavokRigidBody can be pushed.
  if (!body)
    return;
  const hkvVec3 force = forceAt(victim->GetPosition() - m_owner->GetPosition(), body->GetMass(), dt);
  if (force.getLengthSquared() == 0.0f)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  // Write access to the Havok world is held only around the impulse.
  if (module)
    module->MarkForWrite();
  // The value already holds the step's time: it is the push this step gives
  // (as a force it would count the step twice and barely move a vehicle).
  body->ApplyLinearImpulse(force);
  if (module)
    module->UnmarkForWrite();
}
