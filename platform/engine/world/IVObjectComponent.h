#pragma once
#include "engine/core/VBaseTypes.h"
#include "engine/world/VisTypedEngineObject_cl.h"

class VString;

// Base of every component: a reference-counted engine object that lives in
// the component collection of its owner (VisTypedEngineObject_cl::AddComponent).
// Components have an optional name, kept as an id of the engine's string-id
// registry.
class IVObjectComponent : public VisTypedEngineObject_cl {
  VTYPE_DECLARE(IVObjectComponent)
public:
  explicit IVObjectComponent(int iComponentID = 0, int iComponentFlags = 0);
  ~IVObjectComponent() override;

  VisTypedEngineObject_cl* GetOwner() const { return m_pOwner; }
  // Called by the owner's collection: with the owner when the component is
  // added, with null when it is removed. Overrides call the base last.
  virtual void SetOwner(VisTypedEngineObject_cl* pOwner);
  // Asked before the component is added; 0 refuses with a reason in `error`.
  virtual BOOL CanAttachToObject(VisTypedEngineObject_cl* pObject, VString& error);

  int GetComponentID() const { return m_iComponentID; }
  void SetComponentID(int id) { m_iComponentID = id; }
  // The name behind the id; null when the component has none.
  const char* GetComponentName() const { return GetIDString(m_iComponentID); }
  void SetComponentName(const char* name) { m_iComponentID = RegisterStringID(name); }
  // Component flags.
  enum ComponentFlags : int {
    // Made at run time by another component, which makes it again when it
    // starts: not written when the owner is saved (or sent over the network).
    COMPONENTFLAG_RUNTIME_ONLY = 0x1,
  };
  int GetComponentFlags() const { return m_iComponentFlags; }
  void SetComponentFlags(int flags) { m_iComponentFlags = flags; }

  // String-id registry: the id of a name (registered on first use; 0 for
  // null or empty) and the name of an id (null for 0 or an unknown id).
  static int RegisterStringID(const char* name);
  static const char* GetIDString(int id);
  // The id of a name without registering it; 0 when the name is unknown.
  static int findStringID(const char* name);

  // Leaves the owner (RemoveComponent).
  void DisposeObject() override;

  // Archive: version byte, name, flags, then the base's data.
  void Serialize(VArchive& ar) override;

protected:
  VisTypedEngineObject_cl* m_pOwner = nullptr;

private:
  friend class VisTypedEngineObject_cl;
  int m_iComponentID;
  int m_iComponentFlags;
};
