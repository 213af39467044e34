/*
 * Holds the game's world registry. It keeps a slot list of entity references (freed slots become
 * null and are reused) and a list of other scene objects, with static mesh instances and paths
 * also kept in side lists. It also holds posted messages, a removal queue and the entities changed
 * this frame. ProcessMessageQueue delivers posted messages and then frees queued entities; the
 * think passes walk the entity slots and skip flagged entities. Render calls go through an
 * optional render hook and do nothing without one. resetWorld removes everything in rounds, so
 * entities created while others are being removed go as well.
 */
#include "engine/world/VisGame_cl.h"

#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/time/IVTimer.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/core/VType.h"
#include "engine/core/VTypeManager.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/IVisGameRenderHook.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"

namespace Vision {
// Never destroyed: entities still held at exit must not be torn down after
// the engine's other statics are gone.
VisGame_cl& Game = *new VisGame_cl();

// Entities and scene objects go first, then the scene manager forgets the loaded scene.
void DeInitWorld() {
  Game.resetWorld();
  GetSceneManager().forgetLoadedScene();
  // The next world starts without the last one's time of day.
  Renderer.GetTimeOfDay().Reset();
}
} // namespace Vision

VisGame_cl::VisGame_cl() = default;
VisGame_cl::~VisGame_cl() = default;

VisBaseEntity_cl* VisGame_cl::CreateEntity(const char* className, const hkvVec3& position,
                                           const char* variables) {
  // Each of the three failures below warns and returns null with nothing registered.
  VType* type = Vision::GetTypeManager()->findType(className);
  if (!type) {
    Vision::Error.Warning("CreateEntity: unknown class '%s'", className ? className : "");
    return nullptr;
  }
  if (!type->isDerivedFrom(VisBaseEntity_cl::GetClassTypeId())) {
    Vision::Error.Warning("CreateEntity: '%s' is not an entity class", className);
    return nullptr;
  }
  VTypedObject* obj = type->CreateObject();
  if (!obj) {
    Vision::Error.Warning("CreateEntity: class '%s' cannot be created", className);
    return nullptr;
  }
  auto* entity = static_cast<VisBaseEntity_cl*>(obj);
  // Registration comes before the position, the variables and InitFunction, so the entity already
  // has a slot and can be found by searches when InitFunction runs.
  registerEntity(entity);
  entity->SetPosition(position);
  VisVariableList_cl::applyVariableString(entity, variables);
  entity->InitFunction();
  return entity;
}

// An out-of-range or freed slot gives null.
VisBaseEntity_cl* VisGame_cl::GetEntity(int slot) const {
  return slot >= 0 && slot < GetEntityListSize() ? m_entities[static_cast<std::size_t>(slot)].GetPtr()
                                                 : nullptr;
}

int VisGame_cl::CountEntities() const {
  // Counts only occupied slots, so the result can be lower than the number of slots.
  return static_cast<int>(
      std::count_if(m_entities.begin(), m_entities.end(), [](const auto& e) { return e; }));
}

namespace {
// Searches and think passes treat flagged entities as gone, although they keep their slot until
// freed.
bool searchable(const VisBaseEntity_cl* e) {
  return e && !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}
} // namespace

VisBaseEntity_cl* VisGame_cl::SearchEntity(const char* key) const {
  if (!key)
    return nullptr;
  for (const auto& e : m_entities) {
    // Keys are compared ignoring case, and the first match in slot order wins.
    if (searchable(e) && VString(e->GetObjectKey()).EqualsNoCase(key))
      return e;
  }
  return nullptr;
}

int VisGame_cl::SearchEntities(const char* key, DynArray_cl<VisBaseEntity_cl*>& results) const {
  int n = 0;
  if (!key)
    return 0;
  for (const auto& e : m_entities) {
    if (searchable(e) && VString(e->GetObjectKey()).EqualsNoCase(key))
      results[n++] = e;
  }
  return n;
}

VisBaseEntity_cl* VisGame_cl::SearchEntityByName(const char* name) const {
  if (!name)
    return nullptr;
  for (const auto& e : m_entities) {
    if (searchable(e) && VString(e->GetObjectName()).EqualsNoCase(name))
      return e;
  }
  return nullptr;
}

VisObject3D_cl* VisGame_cl::GetSceneObject(int index) const {
  return index >= 0 && index < GetSceneObjectCount()
             ? m_sceneObjects[static_cast<std::size_t>(index)].GetPtr()
             : nullptr;
}

VisStaticMeshInstance_cl* VisGame_cl::GetStaticMeshInstance(int index) const {
  return index >= 0 && index < GetStaticMeshInstanceCount() ? m_staticMeshes[static_cast<std::size_t>(index)]
                                                            : nullptr;
}

// Paths are matched by key ignoring case, with no removal-flag filter.
VisPath_cl* VisGame_cl::SearchPath(const char* key) const {
  if (!key)
    return nullptr;
  for (VisPath_cl* p : m_paths) {
    if (VString(p->GetObjectKey()).EqualsNoCase(key))
      return p;
  }
  return nullptr;
}

int VisGame_cl::SearchPaths(const char* key, DynArray_cl<VisPath_cl*>& results) const {
  int n = 0;
  if (!key)
    return 0;
  for (VisPath_cl* p : m_paths) {
    if (VString(p->GetObjectKey()).EqualsNoCase(key))
      results[n++] = p;
  }
  return n;
}

void VisGame_cl::registerSceneObject(VisObject3D_cl* object) {
  if (!object)
    return;
  // Entities go to the entity slot list instead and never into m_sceneObjects.
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    registerEntity(static_cast<VisBaseEntity_cl*>(object));
    return;
  }
  // Registering the same object twice is ignored.
  for (const auto& o : m_sceneObjects) {
    if (o.GetPtr() == object)
      return;
  }
  m_sceneObjects.emplace_back(object);
  // An object lands in at most one side list, and the static mesh check comes first.
  if (object->IsOfType(VisStaticMeshInstance_cl::GetClassTypeId()))
    m_staticMeshes.push_back(static_cast<VisStaticMeshInstance_cl*>(object));
  else if (object->IsOfType(VisPath_cl::GetClassTypeId()))
    m_paths.push_back(static_cast<VisPath_cl*>(object));
}

void VisGame_cl::unregisterSceneObject(VisObject3D_cl* object) {
  // Entities are never taken out here; they leave through freeEntity.
  if (!object || object->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
    return;
  m_staticMeshes.erase(std::remove(m_staticMeshes.begin(), m_staticMeshes.end(), object),
                       m_staticMeshes.end());
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), object), m_paths.end());
  auto it = std::find_if(m_sceneObjects.begin(), m_sceneObjects.end(),
                         [&](const VSmartPtr<VisObject3D_cl>& o) { return o.GetPtr() == object; });
  if (it == m_sceneObjects.end())
    return;
  // The reference is moved into a local, so if it was the last one the object is destroyed only
  // after the vector is consistent again.
  VSmartPtr<VisObject3D_cl> last = std::move(*it);
  m_sceneObjects.erase(it);
}

void VisGame_cl::SendMsg(VisTypedEngineObject_cl* target, int iID, intptr_t iParamA, intptr_t iParamB) {
  // SendMsg delivers at once, while PostMsg waits for ProcessMessageQueue, where a target flagged
  // for removal by then gets nothing.
  if (target)
    target->MessageFunction(iID, iParamA, iParamB);
}

void VisGame_cl::PostMsg(VisTypedEngineObject_cl* target, int iID, intptr_t iParamA, intptr_t iParamB) {
  if (target)
    m_messages.push_back({target, iID, iParamA, iParamB});
}

void VisGame_cl::registerEntity(VisBaseEntity_cl* entity) {
  if (!entity)
    return;
  for (const auto& e : m_entities) {
    if (e.GetPtr() == entity)
      return;
  }
  // Reuses the first freed slot; for example, [A, null, B] puts the new entity in slot 1.
  auto hole = std::find(m_entities.begin(), m_entities.end(), nullptr);
  if (hole != m_entities.end())
    *hole = entity;
  else
    m_entities.emplace_back(entity);
}

void VisGame_cl::queueRemoval(VisBaseEntity_cl* entity) {
  if (entity)
    m_removeQueue.emplace_back(entity);
}

void VisGame_cl::markUpdated(VisBaseEntity_cl* entity) {
  // The per-entity flag keeps each entity in m_updated at most once without searching the list.
  if (!entity->m_bInUpdatedList) {
    entity->m_bInUpdatedList = true;
    m_updated.push_back(entity);
  }
}

void VisGame_cl::forgetUpdated(VisBaseEntity_cl* entity) {
  // Erases only when the flag says the entity is listed, so unlisted entities cost no search.
  if (entity->m_bInUpdatedList) {
    entity->m_bInUpdatedList = false;
    m_updated.erase(std::remove(m_updated.begin(), m_updated.end(), entity), m_updated.end());
  }
}

void VisGame_cl::freeEntity(VisBaseEntity_cl* entity) {
  // The local reference keeps the entity alive through DeInitFunction and past the clearing of its
  // slot below.
  VSmartPtr<VisBaseEntity_cl> keep(entity);
  // Entities freed by resetWorld's final sweep may not carry the flag yet; queued ones already do.
  entity->SetObjectFlag(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
  // m_bDeInitDone makes DeInitFunction run once even if an entity is freed twice, for example
  // queued twice or queued and then swept.
  if (!entity->m_bDeInitDone) {
    entity->m_bDeInitDone = true;
    entity->DeInitFunction();
  }
  // Child objects go with the entity (child entities are queued already).
  for (int i = 0; i < entity->GetNumChildren(); ++i) {
    VisObject3D_cl* child = entity->GetChild(i);
    if (child && !child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      child->DisposeObject();
  }
  // The call is virtual, so VisBaseEntity_cl::releaseParts still runs and clears the script
  // pointer.
  static_cast<VisTypedEngineObject_cl*>(entity)->releaseParts();
  forgetUpdated(entity);
  // The slot becomes null instead of being erased, so other entities keep their slots and
  // registerEntity can reuse this one; this drops the game's reference.
  for (auto& e : m_entities) {
    if (e.GetPtr() == entity)
      e = nullptr;
  }
}

void VisGame_cl::ProcessMessageQueue() {
  std::vector<QueuedMessage> messages;
  // Swapping lets messages posted during delivery wait for the next step without growing the
  // vector being walked.
  messages.swap(m_messages);
  for (QueuedMessage& m : messages) {
    if (!m.target->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      m.target->MessageFunction(m.id, m.paramA, m.paramB);
  }
  // DeInitFunction may remove further entities; they go in this step too.
  while (!m_removeQueue.empty()) {
    std::vector<VSmartPtr<VisBaseEntity_cl>> queue;
    queue.swap(m_removeQueue);
    for (auto& e : queue)
      freeEntity(e);
  }
}

namespace {
template <class Fn> void forEachActive(const std::vector<VSmartPtr<VisBaseEntity_cl>>& list, Fn fn) {
  // An index loop, because a callback may create entities and grow the list; appended entities are
  // reached in the same pass.
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The copied reference keeps the entity alive during its callback even if its slot is cleared.
    VSmartPtr<VisBaseEntity_cl> e = list[i];
    if (searchable(e))
      fn(e.GetPtr());
  }
}
} // namespace

void VisGame_cl::RunPreThink(float) {
  forEachActive(m_entities, [](VisBaseEntity_cl* e) {
    if (e->GetPreThinkFunctionStatus())
      e->PreThinkFunction();
  });
}

void VisGame_cl::RunThink(float) {
  forEachActive(m_entities, [](VisBaseEntity_cl* e) {
    if (e->GetThinkFunctionStatus())
      e->ThinkFunction();
  });
}

void VisGame_cl::RunEditorThink(float) {
  forEachActive(m_entities, [](VisBaseEntity_cl* e) { e->EditorThinkFunction(); });
}

void VisGame_cl::RunUpdateLoop() {
  // Transforms reach children and components at once and bounding boxes are
  // computed when asked for; what is left is the entities' animations (with
  // their events) and the bone proxies that follow them.
  IVTimer* timer = Vision::GetTimer();
  // Without a timer the animations advance by zero time.
  VisAnimConfig_cl::UpdateAll(timer ? timer->GetTimeDifference() : 0.0f);
}

void VisGame_cl::ResetUpdatedEntitiesList() {
  // Clearing each entity's flag lets markUpdated list it again.
  for (VisBaseEntity_cl* e : m_updated)
    e->m_bInUpdatedList = false;
  m_updated.clear();
}

bool VisGame_cl::Project2D(const hkvVec3& worldPosition, float& x, float& y) const {
  // Without a hook this returns false and leaves x and y unchanged.
  return m_renderHook && m_renderHook->Project2D(worldPosition, x, y);
}

void VisGame_cl::DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef color,
                                const VSimpleRenderState_t* state, float width) const {
  if (m_renderHook)
    m_renderHook->DrawSingleLine(start, end, color, state, width);
}

void VisGame_cl::HandleAllLightSources(float dt) {
  if (m_renderHook)
    m_renderHook->HandleAllLightSources(dt);
}

void VisGame_cl::HandleNodeTransitions() {
  if (m_renderHook)
    m_renderHook->HandleNodeTransitions();
}

void VisGame_cl::resetWorld() {
  // Pending posted messages are dropped, not delivered.
  m_messages.clear();
  // Every entity is marked first, so DeInitFunction sees the others whole but
  // being removed. Entities created by a DeInitFunction go in a further round.
  constexpr int kMaxRounds = 16;
  // Example: round 0 flags and frees every entity; if their DeInitFunctions create new ones, round
  // 1 takes those; whatever is left after 16 rounds goes through the forced sweep below.
  for (int round = 0; round < kMaxRounds; ++round) {
    for (const auto& e : m_entities) {
      if (e && !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED)) {
        e->SetObjectFlag(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
        m_removeQueue.emplace_back(e);
      }
    }
    // Stops as soon as a round finds no unflagged entity.
    if (m_removeQueue.empty())
      break;
    while (!m_removeQueue.empty()) {
      std::vector<VSmartPtr<VisBaseEntity_cl>> queue;
      queue.swap(m_removeQueue);
      for (auto& e : queue)
        freeEntity(e);
    }
  }
  // Any entity still in a slot here was created during the last round.
  if (CountEntities() > 0)
    Vision::Error.Warning("World reset: entities keep creating entities while being removed; %d dropped",
                          CountEntities());
  // The size is read again on each pass, so entities appended by a DeInitFunction during the sweep
  // are freed too.
  for (std::size_t i = 0; i < m_entities.size(); ++i) {
    if (VisBaseEntity_cl* e = m_entities[i])
      freeEntity(e);
  }
  // Dropping the slot list releases the game's remaining references, including any slot the sweep
  // did not reach.
  m_entities.clear();
  ResetUpdatedEntitiesList();
  m_messages.clear();
  // Scene objects are moved out first, so releaseParts runs while the registry no longer lists
  // them, and the local vector keeps them alive until the function ends.
  std::vector<VSmartPtr<VisObject3D_cl>> objects;
  objects.swap(m_sceneObjects);
  m_staticMeshes.clear();
  m_paths.clear();
  for (const auto& o : objects)
    static_cast<VisTypedEngineObject_cl*>(o.GetPtr())->releaseParts();
}
