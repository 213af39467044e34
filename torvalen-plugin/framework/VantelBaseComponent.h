#pragma once
#include <cstdint>

#include "engine/core/VBaseTypes.h"

class VArchive;
class VString;
class VType;
class VantelBaseEntity;
class VantelCompoundInterface;
class VisTypedEngineObject_cl;

// The game's component interface: the second base of every gameplay
// component, after the engine's IVObjectComponent. The entity starts and
// stops its game components and lets them join and leave its registry.
//
// The component pattern shared by every game component:
// - CanAttachToObject: only a VantelBaseEntity, only one instance of the
//   class per entity (canAttachTo);
// - SetOwner: leave the previous owner, register with the new one, then the
//   engine's IVObjectComponent::SetOwner (changeOwner);
// - Serialize: one version byte before the class's fields; a different byte
//   on load is fatal with the class's text (readVersion; serializeVersion for
//   a class without fields).
class VantelBaseComponent {
public:
  virtual ~VantelBaseComponent() = default;
  // Start work: register for the game-wide events the component needs.
  virtual void onStart() = 0;
  // Stop work: deregister again.
  virtual void onStop() = 0;
  // Join the registry: add the listener interfaces to the compound's callers
  // and fetch the property records the component uses.
  virtual void attachToCompound(VantelCompoundInterface* compound) = 0;
  // Leave it: remove the listener interfaces, forget cached records.
  virtual void detachFromCompound(VantelCompoundInterface* compound) = 0;
  // The registered type name of the concrete class.
  virtual const char* getComponentTypeName() = 0;

  // The attach rules: "<Class> can only be attached to VantelBaseEntity",
  // "Only one <Class> can be attached to a VantelBaseEntity".
  static BOOL canAttachTo(VisTypedEngineObject_cl* object, const VType* componentType, VString& error);
  // The same rules for a class whose messages give another name than its
  // registered type name.
  static BOOL canAttachTo(VisTypedEngineObject_cl* object, const VType* componentType,
                          const char* reportedName, VString& error);
  // Owner change: unregisters `self` from `owner`, stores and returns the new
  // owner (null when it is no game entity) after registering with it. The
  // caller then runs IVObjectComponent::SetOwner.
  static VantelBaseEntity* changeOwner(VantelBaseComponent* self, VantelBaseEntity*& owner,
                                       VisTypedEngineObject_cl* newOwner);
  // Loading: reads the version byte. A different byte raises the engine's
  // fatal error "Fehler beim laden <article> <Class><suffix>! Der Export wurde
  // mit einer alten Version gemacht, es muss neu exportiert werden!", fails
  // the archive and gives false. `article` is "eines" or "einer", `suffix`
  // "" or " Komponente".
  static bool readVersion(VArchive& ar, std::uint8_t expected, const char* article, const char* className,
                          const char* suffix);
  // The whole archive part of a class with no fields of its own: the version
  // byte, written on saving and checked on loading (readVersion). Nothing
  // when the archive has failed already.
  static void serializeVersion(VArchive& ar, std::uint8_t version, const char* article, const char* className,
                               const char* suffix);
};
