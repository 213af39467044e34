#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/DynArray_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"

class IVisGameRenderHook;
class VSimpleRenderState_t;
class VisBaseEntity_cl;
class VisObject3D_cl;
class VisPath_cl;
class VisStaticMeshInstance_cl;
class VisTypedEngineObject_cl;

// The game world's entities and their frame (Vision::Game).
//
// The entity list keeps its slots: a freed entity leaves an empty slot
// (GetEntity gives null) that a later entity takes. Walks go in slot order
// and re-read the list's size, so entities created or removed on the way are
// safe.
//
// The application's frame calls, in this order: IncUpdateCounter,
// ProcessMessageQueue, RunPreThink, ProcessMessageQueue, (physics), RunThink,
// RunEditorThink (inside the editor), HandleAllLightSources, RunUpdateLoop,
// ResetUpdatedEntitiesList, ..., HandleNodeTransitions.
class VisGame_cl {
public:
  VisGame_cl();
  ~VisGame_cl();
  VisGame_cl(const VisGame_cl&) = delete;
  VisGame_cl& operator=(const VisGame_cl&) = delete;

  // Creates an entity of a registered entity class through the type system,
  // puts it into the entity list, places it, applies the variable string
  // ("name=value;name=value", see VisVariableList_cl) and calls its
  // InitFunction. An unknown or unsuitable class is a warning and gives null.
  VisBaseEntity_cl* CreateEntity(const char* className, const hkvVec3& position,
                                 const char* variables = nullptr);

  // Entity list.
  int GetEntityListSize() const { return static_cast<int>(m_entities.size()); }
  VisBaseEntity_cl* GetEntity(int slot) const;
  int CountEntities() const;

  // Searches in slot order, ignoring case, skipping entities being removed.
  VisBaseEntity_cl* SearchEntity(const char* key) const;
  int SearchEntities(const char* key, DynArray_cl<VisBaseEntity_cl*>& results) const;
  VisBaseEntity_cl* SearchEntityByName(const char* name) const;

  // Scene objects that are not entities: static mesh instances, paths and
  // other 3D objects that scenes and prefabs load. The world holds them until
  // it is reset.
  int GetSceneObjectCount() const { return static_cast<int>(m_sceneObjects.size()); }
  VisObject3D_cl* GetSceneObject(int index) const;
  int GetStaticMeshInstanceCount() const { return static_cast<int>(m_staticMeshes.size()); }
  VisStaticMeshInstance_cl* GetStaticMeshInstance(int index) const;
  // Paths by object key (ignoring case), in loading order.
  VisPath_cl* SearchPath(const char* key) const;
  int SearchPaths(const char* key, DynArray_cl<VisPath_cl*>& results) const;

  // Messages: SendMsg delivers at once, PostMsg at the next message-queue
  // step (in posting order; not to objects that are being removed by then).
  void SendMsg(VisTypedEngineObject_cl* target, int iID, intptr_t iParamA, intptr_t iParamB);
  void PostMsg(VisTypedEngineObject_cl* target, int iID, intptr_t iParamA, intptr_t iParamB);

  // Delivers the queued messages, then frees the entities whose removal was
  // requested (DeInitFunction, components, hierarchy, list slot).
  void ProcessMessageQueue();

  // Frame hooks of every entity that is not being removed and whose hook is
  // switched on, in slot order.
  void RunPreThink(float dt);
  void RunThink(float dt);
  void RunEditorThink(float dt);

  // Entities whose transform changed since the last reset, each once. An
  // entity leaves the list when the world frees it, and at the latest when it
  // is deleted (also one the world never held, or one moved after its removal).
  const std::vector<VisBaseEntity_cl*>& GetUpdatedEntities() const { return m_updated; }
  // End of the entities' update: their animations advance by the game
  // timer's time step (events are sent from here) and bone proxies follow.
  void RunUpdateLoop();
  void ResetUpdatedEntitiesList();

  // Frame counter, advanced once per frame by the application.
  void IncUpdateCounter() { ++m_updateCounter; }
  std::uint64_t GetUpdateCounter() const { return m_updateCounter; }

  // Renderer side (IVisGameRenderHook); without a hook they do nothing and
  // Project2D answers false.
  void SetRenderHook(IVisGameRenderHook* hook) { m_renderHook = hook; }
  IVisGameRenderHook* GetRenderHook() const { return m_renderHook; }
  bool Project2D(const hkvVec3& worldPosition, float& x, float& y) const;
  void DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef color = VColorRef(255, 255, 255),
                      const VSimpleRenderState_t* state = nullptr, float width = 1.0f) const;
  void HandleAllLightSources(float dt);
  void HandleNodeTransitions();

  // Engine internals: scenes and prefabs put their entities into the list;
  // entities ask for removal and report transform changes.
  void registerEntity(VisBaseEntity_cl* entity);
  void registerSceneObject(VisObject3D_cl* object);
  // Drops the world's reference to a scene object (which may delete it).
  void unregisterSceneObject(VisObject3D_cl* object);
  void queueRemoval(VisBaseEntity_cl* entity);
  void markUpdated(VisBaseEntity_cl* entity);
  void forgetUpdated(VisBaseEntity_cl* entity);
  // Removes and frees every entity and drops every queued message
  // (Vision::DeInitWorld).
  void resetWorld();

private:
  struct QueuedMessage {
    VSmartPtr<VisTypedEngineObject_cl> target;
    int id;
    intptr_t paramA;
    intptr_t paramB;
  };
  void freeEntity(VisBaseEntity_cl* entity);

  std::vector<VSmartPtr<VisBaseEntity_cl>> m_entities;
  std::vector<VSmartPtr<VisBaseEntity_cl>> m_removeQueue;
  std::vector<QueuedMessage> m_messages;
  std::vector<VSmartPtr<VisObject3D_cl>> m_sceneObjects;
  std::vector<VisStaticMeshInstance_cl*> m_staticMeshes;
  std::vector<VisPath_cl*> m_paths;
  std::vector<VisBaseEntity_cl*> m_updated;
  std::uint64_t m_updateCounter = 0;
  IVisGameRenderHook* m_renderHook = nullptr;
};

namespace Vision {
// The game world; lives for the whole process.
extern VisGame_cl& Game;
// Removes and frees everything the world holds (entities, queued messages,
// and the scene's paths, static meshes and other objects); afterwards no scene
// counts as loaded. The engine's de-initialisation calls it (without the
// unload callbacks); unloading a scene calls it between its callbacks.
void DeInitWorld();
} // namespace Vision
