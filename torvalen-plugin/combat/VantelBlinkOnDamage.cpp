/*
 * Adds the damage an entity takes to a flash amount, drains it every frame, and offers it as a
 * 0..1 strength for the blink shader pass. Attaching to a compound subscribes the component to its
 * take-damage and on-die callers and fetches the shared damage-info property. onStart registers
 * the frame callback; onDie, onStop and the destructor deregister it, with m_registered tracking
 * the state. The editor variables are saved with a version byte, and the cached damage mask is
 * rebuilt after a load or an edit.
 */
#include "combat/VantelBlinkOnDamage.h"

#include <algorithm>

#include "combat/DamageType.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelBlinkOnDamage, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBlinkOnDamage)

namespace {
constexpr std::uint8_t kArchiveVersion = 2;
}

void VantelBlinkOnDamage::VantelBlinkOnDamage_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelBlinkOnDamage;
  // The editor default 15 sets bits 0 to 3; updateDamageMask keeps only the low five bits of
  // whatever is entered.
  vars->AddInt("mDamageBitmaskSetting", &C::mDamageBitmaskSetting, "15",
               "Welche Schadenstypen sollen Schaden verursachen können? Bit0: Ram, Bit1: Shot, Bit2: Zone",
               "Bitmask");
  vars->AddBool(
      "mStopBlinkingWhenDead", &C::mStopBlinkingWhenDead, "TRUE",
      "Soll bei Damage weiterhin geblinkt werden, auch wenn das OnDie event schon ausgelöst wurde?");
  vars->AddFloat(
      "mDamageForMaxBlingBling", &C::mDamageForMaxBlingBling, "1.0",
      "Bei welcher aufsummierten Damage soll das Blinken maximal sein? (die defaults ergeben das alte "
      "Verhalten, besserer Wert wäre etwa 30)");
  vars->AddFloat(
      "mDamageDecrease", &C::mDamageDecrease, "2.0",
      "Die aufsummierte Damage nimmt pro Sekunde um diesen Wert ab. (die defaults ergeben das alte "
      "Verhalten, besserer Wert wäre etwa 20)");
}

VantelBlinkOnDamage::~VantelBlinkOnDamage() {
  // Passing m_registered keeps the registration state in step with onStart, onStop and onDie.
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelBlinkOnDamage::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Stored order: version, stop flag as a 32-bit int, mask, cap, decrease; loading must read
    // them in the same order.
    ar << kArchiveVersion << static_cast<std::int32_t>(mStopBlinkingWhenDead) << mDamageBitmaskSetting
       << mDamageForMaxBlingBling << mDamageDecrease;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelBlinkOnDamage", " Komponente"))
    return;
  // The values are read into locals so a failed read leaves the members as they were; the starting
  // values match the editor defaults.
  std::int32_t stop = TRUE, mask = 15;
  float cap = 1.0f, decrease = 2.0f;
  ar >> stop >> mask >> cap >> decrease;
  if (ar.hasError())
    return;
  mStopBlinkingWhenDead = stop ? TRUE : FALSE;
  mDamageBitmaskSetting = mask;
  mDamageForMaxBlingBling = cap;
  mDamageDecrease = decrease;
  // takeDamage reads only m_damageMask, never the raw setting, so the mask must be refreshed after
  // loading.
  updateDamageMask();
}

void VantelBlinkOnDamage::OnVariableValueChanged(VisVariable_cl* variable, const char* value) {
  IVObjectComponent::OnVariableValueChanged(variable, value);
  updateDamageMask();
}

void VantelBlinkOnDamage::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelBlinkOnDamage::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelBlinkOnDamage::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  CI::addListener<VantelTakeDamageInterfaceCaller>(compound, this);
  CI::addListener<VantelOnDieInterfaceCaller>(compound, this);
  m_info = CI::getOrCreateProperty<VantelDamageInfoProperty>(compound);
}

void VantelBlinkOnDamage::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelTakeDamageInterfaceCaller>(compound, this);
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  m_info = nullptr;
}

void VantelBlinkOnDamage::onStart() {
  if (m_registered || m_dead)
    return;
  Vantel::VantelCallback3.RegisterCallback(this);
  m_registered = true;
}

void VantelBlinkOnDamage::onStop() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelBlinkOnDamage::takeDamage(float amount, int damageType, int) {
  // On a network client the host decides the damage; the flash shows it.
  const bool client = VRakNetManager::GlobalManager().GetNetType() == VNT_Client;
  // A host flashes only when the damage-info property allows damage; a client flashes regardless.
  // Without a property (not attached to a compound) nothing accumulates.
  if (m_dead || !m_info || !(client || m_info->canTakeDamage))
    return;
  // Types 0 to 4 are filtered by their own bit, and Any (5) or other values always pass. Example:
  // mask 5 (binary 101) lets Ram and Zone through and drops Shot.
  if (damageType >= DamageType::Ram && damageType <= DamageType::DeathByZ &&
      !(m_damageMask & (1u << damageType)))
    return;
  // Clamped to 0..cap, and a negative cap counts as 0. Example: cap 30, accumulated 25, a hit of
  // 10 gives 30.
  m_accumulated = std::clamp(m_accumulated + amount, 0.0f, std::max(mDamageForMaxBlingBling, 0.0f));
}

void VantelBlinkOnDamage::fade(float dt) {
  // Drains mDamageDecrease per second. With decrease 2 and dt 1/60, a full amount of 1.0 reaches 0
  // after 30 frames.
  m_accumulated =
      std::clamp(m_accumulated - dt * mDamageDecrease, 0.0f, std::max(mDamageForMaxBlingBling, 0.0f));
}

float VantelBlinkOnDamage::getFlashStrength() const {
  // A cap of 0 or below never flashes (and never divides by it).
  return mDamageForMaxBlingBling > 0.0f ? m_accumulated / mDamageForMaxBlingBling : 0.0f;
}

void VantelBlinkOnDamage::onDie(int, int) {
  // With mStopBlinkingWhenDead off, dying changes nothing and the flash keeps working.
  if (!mStopBlinkingWhenDead || m_dead)
    return;
  // m_dead also blocks later takeDamage calls and stops onStart from registering again.
  m_dead = true;
  m_accumulated = 0.0f;
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_registered);
}

void VantelBlinkOnDamage::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the VantelCallback3 frame callback drives the fade; frameTime supplies the elapsed
  // seconds.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    fade(Vantel::frameTime());
}
