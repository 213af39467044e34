#pragma once
#include "engine/core/VBaseTypes.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/VisObject3D_cl.h"

class IVObjectComponent;
class VDynamicMesh;
class VisAnimConfig_cl;
class VisSurfaceTextureSet_cl;
class VisGame_cl;

// The engine entity: a 3D object that takes part in the game's frame. The
// game creates entities with Vision::Game.CreateEntity, which calls
// InitFunction after the variables are set; scenes and prefabs load them.
//
// Removal is deferred: Remove (or DisposeObject) marks the entity as being
// removed (IsObjectFlagSet(OBJECTFLAG_BEING_REMOVED)) and the game's next
// message-queue step calls DeInitFunction, takes its components away, takes
// it out of the hierarchy and the entity list and drops the game's
// reference. Until then it stays in the entity list but no longer thinks and
// is not found by searches. Whatever is attached to the entity goes with it:
// child entities are removed at the same time, other child objects are
// disposed in that step (detach a child first to keep it).
//
// Entities that scenes and prefabs load get no InitFunction: they start in
// their deserialisation callback.
class VisBaseEntity_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisBaseEntity_cl)
public:
  // Trace accuracy: how ray tests see the entity.
  enum TraceAccuracy : int {
    TRACE_OFF = 0,      // not hit by ray tests
    TRACE_BOX = 1,      // its bounding box
    TRACE_POLYGONS = 2, // its mesh's triangles
  };

  VisBaseEntity_cl();
  ~VisBaseEntity_cl() override;

  // Life cycle and frame hooks (the base versions do nothing).
  virtual void InitFunction();
  virtual void DeInitFunction();
  virtual void PreThinkFunction();
  virtual void ThinkFunction();
  // Runs once per frame inside the editor (VisGame_cl::RunEditorThink).
  virtual void EditorThinkFunction();

  void SetThinkFunctionStatus(BOOL enabled) { m_bThink = enabled != FALSE; }
  BOOL GetThinkFunctionStatus() const { return m_bThink ? TRUE : FALSE; }
  void SetPreThinkFunctionStatus(BOOL enabled) { m_bPreThink = enabled != FALSE; }
  BOOL GetPreThinkFunctionStatus() const { return m_bPreThink ? TRUE : FALSE; }

  // Deferred removal (see above). A second call changes nothing.
  void Remove();
  void DisposeObject() override { Remove(); }

  // The entity key is the object key.
  const char* GetEntityKey() const { return GetObjectKey(); }
  void SetEntityKey(const char* key) { SetObjectKey(key); }

  void SetTraceAccuracy(int accuracy) { m_iTraceAccuracy = accuracy; }
  int GetTraceAccuracy() const { return m_iTraceAccuracy; }
  // Rendered when any bit is set (all bits by default).
  void SetVisibleBitmask(unsigned mask) { m_iVisibleBitmask = mask; }
  unsigned GetVisibleBitmask() const { return m_iVisibleBitmask; }

  // The model the entity shows; SetMeshFile takes a model file or primitive
  // description (VMeshManager) and keeps the old mesh when it cannot be
  // loaded (warning, false). Null or empty clears it. A new model drops the
  // custom texture set and the animation state of the old one.
  VDynamicMesh* GetMesh() const { return m_spMesh.GetPtr(); }
  void SetMesh(VDynamicMesh* mesh);
  bool SetMeshFile(const char* name);
  bool GetLocalBoundingBox(VBoundingBox& box) const override;

  // The entity's own textures and techniques for its model's surfaces (see
  // VisSurfaceTextureSet_cl); null: the model's. CreateCustomTextureSet
  // makes a new set for the current model without assigning it (null
  // without a model); a set made for another model is refused.
  VisSurfaceTextureSet_cl* GetCustomTextureSet() const { return m_spTextureSet.GetPtr(); }
  void SetCustomTextureSet(VisSurfaceTextureSet_cl* set);
  VisSurfaceTextureSet_cl* CreateCustomTextureSet();

  // The entity's animation state (VisAnimConfig_cl); null until an
  // animation was started on it.
  VisAnimConfig_cl* GetAnimConfig() const { return m_spAnimConfig.GetPtr(); }
  void SetAnimConfig(VisAnimConfig_cl* config);

  // The mesh file (unless a primitive) with the textures it names, then the
  // components' dependencies.
  void GetDependencies(VResourceSnapshot& snapshot) override;

  // The entity's script component (set by the component when it is
  // attached; cleared when it is removed).
  IVObjectComponent* GetScriptComponent() const { return m_pScriptComponent; }
  void SetScriptComponent(IVObjectComponent* component) { m_pScriptComponent = component; }
  int RemoveComponent(IVObjectComponent* component) override;

  // Archive: version byte, entity settings, then the 3D object's data.
  void Serialize(VArchive& ar) override;

protected:
  void OnObject3DChanged(int changeFlags) override;
  void releaseParts() override;

private:
  friend class VisGame_cl;

  bool m_bThink = true;
  bool m_bPreThink = true;
  bool m_bDeInitDone = false;
  bool m_bInUpdatedList = false;
  int m_iTraceAccuracy = TRACE_OFF;
  unsigned m_iVisibleBitmask = 0xFFFFFFFFu;
  IVObjectComponent* m_pScriptComponent = nullptr;
  VSmartPtr<VDynamicMesh> m_spMesh;
  VSmartPtr<VisSurfaceTextureSet_cl> m_spTextureSet;
  VSmartPtr<VisAnimConfig_cl> m_spAnimConfig;
};
