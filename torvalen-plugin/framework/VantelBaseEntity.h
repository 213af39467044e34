#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelCompoundInterface.h"

class VArchive;
class VantelBaseComponent;
class VisVariableList_cl;

// The game's entity. It keeps the list of its game components, starts them
// when it starts and stops them when it stops, and shares one registry
// (VantelCompoundInterface) with the child entities connected to it, so that
// a unit built from several entities talks through one set of interface
// callers and shares one set of property records.
class VantelBaseEntity : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelBaseEntity)
public:
  VantelBaseEntity();
  ~VantelBaseEntity() override;

  static void VantelBaseEntity_BuildVarList(VisVariableList_cl* vars);

  // Fired by an entity that stops (data: VantelEntityDestroyCallbackData).
  static VisCallback_cl OnEntityDestroyed;

  // The entity's registry; may be null before the entity starts.
  VantelCompoundInterface* getCompoundInterface() const { return m_compound; }
  bool isStarted() const { return m_started; }
  int getComponentCount() const { return static_cast<int>(m_components.size()); }
  VantelBaseComponent* getComponent(int index) const { return m_components[static_cast<std::size_t>(index)]; }

  // Engine overrides.
  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override { start(); }
  // Besides the engine entity's own: during a scene export, the script file
  // and the prefabs, textures, particle files and scripts it names.
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void InitFunction() override;
  void DeInitFunction() override;
  void OnAttachedToParent(VisObject3D_cl* parent) override;
  void ModSysNotifyFunctionOnDisconnect() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Used by the components' SetOwner.
  void registerComponent(VantelBaseComponent* component);
  void unregisterComponent(VantelBaseComponent* component);
  void setCompoundInterface(VantelCompoundInterface* compound);
  // The compound of an object's unit, created when needed (see the .cpp).
  static VantelCompoundInterface* findOrCreateCompoundInterface(VisTypedEngineObject_cl* object);
  // Hands a compound down to the connected entities below an object.
  static void propagateCompoundInterface(VisTypedEngineObject_cl* object, VantelCompoundInterface* compound);
  void start();
  void stop();

  // Editor variable: whether this entity joins the registry of its parent chain.
  BOOL mVantelConnectToParent = TRUE;

private:
  std::vector<VantelBaseComponent*> m_components; // not owned
  VSmartPtr<VantelCompoundInterface> m_compound;
  bool m_started = false;
  bool m_exportScan = false;
};

// Reads a VantelBaseEntity reference from an archive.
VArchive& operator>>(VArchive& ar, VantelBaseEntity*& entity);
