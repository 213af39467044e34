#pragma once
#include <cstdint>

#include "engine/core/VRefCounter.h"
#include "engine/core/VTypedObject.h"
#include "engine/world/VObjectComponentCollection.h"

class IVObjectComponent;
class VResourceSnapshot;
class VString;
class VVariableAttributeInfo;
class VisVariable_cl;

// Base of every engine object that owns components: entities, other scene
// objects and components themselves. Engine objects are reference counted;
// the last Release first lets the object's components (and, for 3D objects,
// its place in the hierarchy) go while the object is still whole, then
// deletes it.
class VisTypedEngineObject_cl : public VTypedObject, public VRefCounter {
  VTYPE_DECLARE(VisTypedEngineObject_cl)
public:
  // Object flags (IsObjectFlagSet).
  enum ObjectFlags : unsigned {
    // Removal was requested; the object goes at the game's next
    // message-queue step (VisGame_cl::ProcessMessageQueue).
    OBJECTFLAG_BEING_REMOVED = 0x1,
  };

  VisTypedEngineObject_cl() = default;
  ~VisTypedEngineObject_cl() override;

  // Components. AddComponent asks the component's CanAttachToObject first; a
  // refusal is reported as a warning with the component's reason and gives
  // 0 (the component is not touched: the caller still owns it). A component
  // that already has an owner is refused as well. On success the collection
  // takes a reference, the component's SetOwner(this) runs and the result is 1.
  virtual int AddComponent(IVObjectComponent* component);
  // Calls the component's SetOwner(nullptr) and drops the collection's
  // reference (which may delete it). 1 when it was a component of this object.
  virtual int RemoveComponent(IVObjectComponent* component);
  void RemoveAllComponents();
  VObjectComponentCollection& Components() { return m_components; }
  const VObjectComponentCollection& Components() const { return m_components; }

  // Engine message. The default hands it on to every component, in slot order.
  // Queued messages: VisGame_cl::PostMsg.
  virtual void MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB);

  bool IsObjectFlagSet(unsigned flag) const { return (m_objectFlags & flag) != 0; }
  void SetObjectFlag(unsigned flag) { m_objectFlags |= flag; }
  void RemoveObjectFlag(unsigned flag) { m_objectFlags &= ~flag; }

  // Lets the object go: a component leaves its owner, an entity is removed
  // from the game (deferred); others drop their components.
  virtual void DisposeObject();

  // Resources the object needs; the default asks its components.
  virtual void GetDependencies(VResourceSnapshot& snapshot);

  // Editor support: how a variable is shown, and a variable that the user
  // changed (called by VisVariable_cl inside the editor).
  virtual void GetVariableAttributes(VisVariable_cl* variable, VVariableAttributeInfo& info);
  virtual void OnVariableValueChanged(VisVariable_cl* variable, const char* value);

  // Archive: version byte, then the components.
  void Serialize(VArchive& ar) override;

protected:
  void DeleteThis() final;
  // Lets go of the object's parts (components here; 3D objects also leave
  // their parent and children). May run more than once.
  virtual void releaseParts();

private:
  friend class VisGame_cl;
  VObjectComponentCollection m_components;
  unsigned m_objectFlags = 0;
};
