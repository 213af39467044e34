#pragma once
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/VSmartPtr.h"

#include "engine/app/IVisEngineService.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/time/VDefaultTimer.h"
#include "physics/binding/HavokSyncInfo.h"
#include "physics/kit/hkpGroupFilter.h"

class hkpShape;
class hkpRigidBody;
class hkpWorld;
class VBaseMesh;
class vHavokRigidBody;
class vHavokStaticMesh;
struct vHavokSweepResult;
class VisPhysicsRaycastBase_cl;

// The engine's physics module: owns the physics world, steps it for the
// application and keeps the engine's objects (rigid-body components, static
// level geometry) in it. One instance exists while the "vHavok" plug-in is
// loaded (GetInstance). The world exists while the engine is initialised; the
// module is then the application's physics module.
//
// Stepping is synchronous: RunPhysics advances the world by whole fixed steps
// of 1/60 s (the rest of the frame time carries over), so the world time only
// changes when a step was taken, and a frame of any length the game timer
// reports moves the world by as much time as the frame lasts.
// FetchPhysicsResults moves the entities of the bodies that moved, then fires
// OnFetchPhysicsResults.
//
// Static level geometry: every static mesh instance of the game world
// becomes a vHavokStaticMesh (checked when the world is created, after a
// scene was loaded and at every RunPhysics), on layer 2.
//
// Collision groups: 32 layers, every pair colliding until switched off with
// SetGroupsCollision (symmetric); UpdateGroupsCollision hands the matrix to
// the world (it is also handed over when the world is created). Layer 2 is
// the static level geometry's.
class vHavokPhysicsModule : public IVisPhysicsModule_cl, public IVisEngineService {
public:
  static constexpr float FixedTimeStep = 1.0f / 60.0f;
  // At most this many fixed steps per RunPhysics: all of the longest frame
  // the engine's game timer reports (VDefaultTimer's default maximum, 0.25 s
  // or 15 steps; the game lowers it to 0.12 s) and the part of a step the
  // frames before left over, so that the world keeps up with the game's
  // clock on a slow machine. Only a longer backlog (a frame time given by
  // hand) is dropped.
  static constexpr int MaxStepsPerRun =
      static_cast<int>(VDefaultTimer::DefaultMaxTimeDifference / FixedTimeStep + 0.5f) + 1;
  // Collision layer of the static level geometry.
  static constexpr int StaticGeometryLayer = 2;
  // Tags in the low bits of a kit body's user data: the engine object it
  // belongs to.
  static constexpr unsigned RigidBodyTag = 1;
  static constexpr unsigned StaticGeometryTag = 2;

  vHavokPhysicsModule();
  ~vHavokPhysicsModule() override;

  static vHavokPhysicsModule* GetInstance() { return s_instance; }

  // Takes a body of the binding out of its world (when it is in one), clears
  // its user data and drops the binding's reference.
  static void releaseBody(hkpRigidBody* body);

  // Callbacks. OnBeforeWorldCreated carries a vHavokBeforeWorldCreateDataObject_cl;
  // the others a plain data object that names the callback. No worker threads exist (the world steps on
  // the calling thread), so the worker-thread callbacks never fire.
  static VisCallback_cl OnBeforeInitializePhysics;
  static VisCallback_cl OnBeforeWorldCreated;
  static VisCallback_cl OnAfterDeInitializePhysics;
  static VisCallback_cl OnFetchPhysicsResults;
  static VisCallback_cl OnWorkerThreadCreated;
  static VisCallback_cl OnWorkerThreadFinished;

  // IVisPhysicsModule_cl.
  void RunPhysics(float dt) override;
  void FetchPhysicsResults() override;
  bool IsAsynchronous() const override { return false; }
  void WaitForSimulationToComplete() override {}

  void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }

  // Null while the engine is not initialised.
  hkpWorld* GetPhysicsWorld() const { return m_world; }
  // The world's marks (nothing happens while there is no world).
  void MarkForRead() const;
  void UnmarkForRead() const;
  void MarkForWrite();
  void UnmarkForWrite();

  void SetGroupsCollision(int layerA, int layerB, bool enabled);
  void UpdateGroupsCollision();
  const hkpGroupFilter& GetGroupsCollision() const { return m_filter; }

  // Engine units per physics unit (vHavokConversionUtils).
  void SetVisionWorldScale(float scale);
  float GetVisionWorldScale() const;

  // Sweeps the body's shape from its pose along `direction` for `distance`
  // (engine units) and fills up to `maxResults` hits, nearest first; gives
  // the number of hits. The body itself and whatever its collision filter
  // excludes are not hit. Bodies with a triangle-mesh shape cannot be swept
  // (0 hits, warning).
  int PerformSweep(vHavokSweepResult* results, int maxResults, vHavokRigidBody* body,
                   const hkvVec3& direction, float distance);
  // Moves the body (and its owner) straight down until it touches something,
  // at most `distance` engine units; false (nothing moved) when nothing is
  // within reach.
  bool DropToFloor(vHavokRigidBody* body, float distance = 10000.0f);

  // Ray casts done after the next physics step (the request's bFinished
  // tells when). The module does not own the request; it must stay alive
  // until finished or be withdrawn with CancelRaycast.
  void QueueRaycast(VisPhysicsRaycastBase_cl* request);
  void CancelRaycast(VisPhysicsRaycastBase_cl* request);
  // Casts the ray at once.
  void PerformRaycast(VisPhysicsRaycastBase_cl* request);

  // IVisEngineService: the world lives from the engine's init to its de-init.
  int getServiceOrder() const override { return 500; }
  const char* getServiceName() const override { return "Physics"; }
  bool initService(const VisAppConfig_cl& config) override;
  void deInitService() override;

  // Inside the layer: the engine objects that keep a body in the world.
  void addRigidBody(vHavokRigidBody* body);
  void removeRigidBody(vHavokRigidBody* body);
  static bool isSyncingFromPhysics() { return s_syncing; }
  // A shape of the mesh's triangles (convex: their hull) in physics units,
  // scaled per axis; shared between users (a new reference for the caller).
  // Null (with a warning) when the mesh has no usable triangles.
  hkpShape* getMeshShape(const VBaseMesh* mesh, bool convex, const hkvVec3& scale = hkvVec3(1, 1, 1));
  int getNumStaticMeshes() const { return static_cast<int>(m_staticMeshes.size()); }
  vHavokStaticMesh* getStaticMesh(int index) const;

private:
  void createWorld();
  void destroyWorld();
  void syncEntitiesFromPhysics();
  void syncStaticGeometry();
  void purgeMeshShapes(bool all);

  static inline vHavokPhysicsModule* s_instance = nullptr;
  static inline bool s_syncing = false;

  hkpWorld* m_world = nullptr;
  hkpGroupFilter m_filter;
  float m_accumulatedTime = 0.0f;
  bool m_paused = false;
  std::vector<vHavokRigidBody*> m_rigidBodies;
  std::vector<VSmartPtr<vHavokStaticMesh>> m_staticMeshes;
  // Picks up the level geometry of a scene as soon as it is loaded.
  struct SceneLoadedHandler : IVisCallbackHandler_cl {
    vHavokPhysicsModule* module = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { module->syncStaticGeometry(); }
  } m_sceneLoaded;
  using MeshShapeKey = std::tuple<const VBaseMesh*, bool, float, float, float, float>;
  struct MeshShape {
    VSmartPtr<VBaseMesh> mesh; // keeps the key's mesh alive
    hkpShape* shape;
  };
  std::map<MeshShapeKey, MeshShape> m_meshShapes;
  std::vector<VisPhysicsRaycastBase_cl*> m_raycasts;
};

// The binding's state shared with libraries that link their own kit: none.
HavokSyncInfo vHavokPhysicsModuleGetSyncInfo();
