/*
 * Implements the shared component rules. canAttachTo checks the owner type and uniqueness,
 * changeOwner moves a component's registration from one game entity to another, and readVersion
 * and serializeVersion handle the leading version byte of each component's archive part.
 */
#include "framework/VantelBaseComponent.h"

#include "engine/Vision.h"
#include "engine/core/VString.h"
#include "engine/core/VType.h"
#include "engine/io/VArchive.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseEntity.h"

BOOL VantelBaseComponent::canAttachTo(VisTypedEngineObject_cl* object, const VType* componentType,
                                      VString& error) {
  return canAttachTo(object, componentType, componentType->getName(), error);
}

BOOL VantelBaseComponent::canAttachTo(VisTypedEngineObject_cl* object, const VType* componentType,
                                      const char* reportedName, VString& error) {
  // A null object gets the same wrong-type message as a non-entity; uniqueness is checked only for
  // an object of the right type.
  if (!object || !object->IsOfType(VantelBaseEntity::GetClassTypeId())) {
    error = VString(reportedName) + " can only be attached to VantelBaseEntity";
    return FALSE;
  }
  if (object->Components().GetComponentOfType(componentType)) {
    error = VString("Only one ") + reportedName + " can be attached to a VantelBaseEntity";
    return FALSE;
  }
  return TRUE;
}

VantelBaseEntity* VantelBaseComponent::changeOwner(VantelBaseComponent* self, VantelBaseEntity*& owner,
                                                   VisTypedEngineObject_cl* newOwner) {
  // The component leaves its old owner first, even when the new owner is the same, and then
  // rejoins; a new owner that is no game entity leaves it registered nowhere.
  if (owner)
    owner->unregisterComponent(self);
  owner = newOwner && newOwner->IsOfType(VantelBaseEntity::GetClassTypeId())
              ? static_cast<VantelBaseEntity*>(newOwner)
              : nullptr;
  if (owner)
    owner->registerComponent(self);
  return owner;
}

bool VantelBaseComponent::readVersion(VArchive& ar, std::uint8_t expected, const char* article,
                                      const char* className, const char* suffix) {
  std::uint8_t version = 0;
  ar >> version;
  // A read error returns false without the fatal message; a wrong byte raises it and also fails
  // the archive, so callers can test hasError afterwards.
  if (ar.hasError())
    return false;
  if (version == expected)
    return true;
  Vision::Error.FatalError("Fehler beim laden %s %s%s! Der Export wurde mit einer alten Version gemacht, es "
                           "muss neu exportiert werden!",
                           article, className, suffix);
  ar.fail("%s: version %u instead of %u", className, version, expected);
  return false;
}

void VantelBaseComponent::serializeVersion(VArchive& ar, std::uint8_t version, const char* article,
                                           const char* className, const char* suffix) {
  if (ar.hasError())
    return;
  // The result of readVersion is dropped; a mismatch stays visible through the archive's failed
  // state.
  if (ar.IsSaving())
    ar << version;
  else
    readVersion(ar, version, article, className, suffix);
}
