/*
 * Hurts entities inside a trigger box that sits on the same owner, dealing mDamage of type Zone.
 * onStart registers for the frame callback and for the box's enter and stay callbacks. The frame
 * callback only decrements one shared countdown. An entering entity is hurt at once, while a stay
 * report hurts only when the countdown has run out and then refills it. With several entities
 * inside, only the first stay report after each interval hurts. onStop, also run by the
 * destructor, undoes every registration.
 */
#include "combat/VantelDamageZone.h"

#include "combat/DamageType.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/VantelTriggerBox.h"

VTYPE_IMPLEMENT(VantelDamageZone, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageZone)

namespace {
constexpr std::uint8_t kArchiveVersion = 6;
}

void VantelDamageZone::VantelDamageZone_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mDamageInterval", &VantelDamageZone::mDamageInterval, "1.0",
                 "In welchem Interval (in Sekunden) soll dem Entity Schaden zugefügt werden?");
  vars->AddFloat("mDamage", &VantelDamageZone::mDamage, "30.0", "Wie hoch ist der zugefügte Schaden?");
}

VantelDamageZone::~VantelDamageZone() {
  // Running onStop here drops the frame and box registrations before the component is destroyed.
  onStop();
}

void VantelDamageZone::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Damage is written before the interval, the opposite of the editor list; the load reads them
    // in this order.
    ar << kArchiveVersion << mDamage << mDamageInterval;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelDamageZone", ""))
    return;
  float damage = 0, interval = 0;
  ar >> damage >> interval;
  if (ar.hasError())
    return;
  mDamage = damage;
  mDamageInterval = interval;
}

void VantelDamageZone::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelDamageZone::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  // The trigger box has to be added to the object before this component.
  if (!object->Components().GetComponentOfType<VantelTriggerBox>()) {
    error = "VantelDamageZone needs a VantelTriggerBox Component on the same VantelBaseEntity.";
    return FALSE;
  }
  return TRUE;
}

void VantelDamageZone::onStart() {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_registered);
  // The countdown starts full, so the first stay damage comes at the earliest one interval after
  // start.
  m_countdown = mDamageInterval;
  // The box is looked up once; the null check keeps a repeated onStart from registering twice with
  // the same box.
  if (m_owner && !m_box) {
    m_box = m_owner->Components().GetComponentOfType<VantelTriggerBox>();
    if (m_box) {
      m_box->enterCallback.RegisterCallback(this);
      m_box->stayCallback.RegisterCallback(this);
    }
  }
}

void VantelDamageZone::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
  if (m_box) {
    m_box->enterCallback.DeregisterCallback(this);
    m_box->stayCallback.DeregisterCallback(this);
    // The box pointer is cleared so the next onStart looks it up again.
    m_box = nullptr;
  }
}

void VantelDamageZone::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    // The countdown can go negative and stays there until a stay report refills it.
    m_countdown -= Vantel::frameTime();
    return;
  }
  if (!m_box)
    return;
  // Both box callbacks carry a VantelBaseEntityDataObject, hence the cast.
  if (data->m_pSender == &m_box->enterCallback)
    hurt(static_cast<VantelBaseEntityDataObject*>(data)->mEntity, true);
  else if (data->m_pSender == &m_box->stayCallback)
    hurt(static_cast<VantelBaseEntityDataObject*>(data)->mEntity, false);
}

void VantelDamageZone::hurt(VisBaseEntity_cl* entity, bool entered) {
  // Entities being removed, and entities that are not VantelBaseEntity, are skipped.
  if (!entity || entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
      !entity->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return;
  VantelTakeDamageInterfaceCaller* caller = nullptr;
  // The lookup does not create a caller: an entity whose compound has no take-damage caller is
  // never hurt.
  if (!VantelCompoundInterface::tryGetInterfaceCaller(static_cast<VantelBaseEntity*>(entity)->getCompoundInterface(),
                                                      caller))
    return;
  // Example with a 1.0 s interval: after 1.2 s the countdown is -0.2, so the first stay report
  // hurts and refills it to 1.0, and the other reports in that frame are skipped. Entering hurts
  // regardless and does not touch the countdown.
  if (!entered) {
    if (m_countdown > 0.0f)
      return;
    m_countdown = mDamageInterval;
  }
  // The damage may run code that removes this zone; the smart pointer keeps it alive through the
  // call.
  VSmartPtr<VantelDamageZone> keep = this;
  caller->callTakeDamage(mDamage, DamageType::Zone, DamageType::NoPlayerSource);
}
