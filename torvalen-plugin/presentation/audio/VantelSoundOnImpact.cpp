/*
 * Chooses one of three impact sounds by how hard the owning entity hits static geometry, and plays
 * it once through the global sound manager at the owner's position. The event paths and thresholds
 * come from the editor's variable list and from the archive. Registering with a compound as an
 * impact listener is what delivers impacts to onImpact.
 */
#include "presentation/audio/VantelSoundOnImpact.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "presentation/audio/VantelSoundManager.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelSoundOnImpact, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelSoundOnImpact)

namespace {
// Written as a single byte ahead of the fields. A layout change needs a new value and a matching
// read.
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelSoundOnImpact::VantelSoundOnImpact_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString(
      "mMinorStaticImpactSound", &VantelSoundOnImpact::mMinorStaticImpactSound, "",
      "Was für ein Sound soll bei einem kleinen Zusammenstoß mit Statischer geometrie gespielt werden?",
      "dropdown(FMODEvent)");
  vars->AddString(
      "mMediumStaticImpactSound", &VantelSoundOnImpact::mMediumStaticImpactSound, "",
      "Was für ein Sound soll bei einem mittleren Zusammenstoß mit Statischer geometrie gespielt werden?",
      "dropdown(FMODEvent)");
  vars->AddString(
      "mHeavyStaticImpactSound", &VantelSoundOnImpact::mHeavyStaticImpactSound, "",
      "Was für ein Sound soll bei einem starken Zusammenstoß mit Statischer geometrie gespielt werden?",
      "dropdown(FMODEvent)");
  // These default strings match the header's member initializers, so change both together.
  vars->AddFloat("mMinorImpactStrength", &VantelSoundOnImpact::mMinorImpactStrength, "5",
                 "Ab welchem Impact soll der minor Sound abgespielt werden?");
  vars->AddFloat("mMediumImpactStrength", &VantelSoundOnImpact::mMediumImpactStrength, "15",
                 "Ab welchem Impact soll der medium Sound abgespielt werden?");
  vars->AddFloat("mHeavyImpactStrength", &VantelSoundOnImpact::mHeavyImpactStrength, "30",
                 "Ab welchem Impact soll der heavy Sound abgespielt werden?");
}

BOOL VantelSoundOnImpact::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelSoundOnImpact::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelSoundOnImpact::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Loading reads back in this same order: version, then three paths, then three thresholds.
    // Reordering either side makes existing archives load into the wrong fields.
    ar << kArchiveVersion;
    ar << mMinorStaticImpactSound << mMediumStaticImpactSound << mHeavyStaticImpactSound;
    ar << mMinorImpactStrength << mMediumImpactStrength << mHeavyImpactStrength;
  } else if (VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelSoundOnImpact",
                                              " Komponente")) {
    ar >> mMinorStaticImpactSound >> mMediumStaticImpactSound >> mHeavyStaticImpactSound;
    ar >> mMinorImpactStrength >> mMediumImpactStrength >> mHeavyImpactStrength;
  }
}

void VantelSoundOnImpact::attachToCompound(VantelCompoundInterface* compound) {
  // Keep the caller type the same here and in detachFromCompound, so that removal finds this
  // registration.
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelSoundOnImpact::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
}

void VantelSoundOnImpact::onImpact(const VantelImpactInfo* impact) {
  // Only hits against static geometry sound here.
  if (!impact || !impact->staticMesh || !m_ownerEntity || !VantelSoundManager::sGlobalManager)
    return;
  // Tiers are tried heaviest first, and each needs strictly more than its threshold; an empty path
  // falls through to the next lower tier. With thresholds 5/15/30 and strength 20, the medium
  // sound plays, or the minor one if medium is empty. A strength of exactly 5 plays nothing.
  const float s = impact->strength;
  const VString* sound = nullptr;
  if (s > mHeavyImpactStrength && !mHeavyStaticImpactSound.IsEmpty())
    sound = &mHeavyStaticImpactSound;
  else if (s > mMediumImpactStrength && !mMediumStaticImpactSound.IsEmpty())
    sound = &mMediumStaticImpactSound;
  else if (s > mMinorImpactStrength && !mMinorStaticImpactSound.IsEmpty())
    sound = &mMinorStaticImpactSound;
  if (sound)
    VantelSoundManager::sGlobalManager->triggerSound(*sound, 1.0f, &m_ownerEntity->GetPosition());
}
