/*
 * Runs the physics world behind the engine. One module instance owns an hkpWorld, steps it at a
 * fixed rate from frame time, mirrors the game's static mesh instances and the registered
 * rigid-body components into it, and answers ray casts and convex sweeps. createWorld and
 * destroyWorld bracket the world's life and notify callbacks, bodies, static meshes and the
 * application in a fixed order. RunPhysics syncs static geometry, steps, then runs queued ray
 * casts, and FetchPhysicsResults writes body motion back to owners, parents first. Collision
 * layers live in m_filter and reach the world only at creation or through UpdateGroupsCollision.
 */
#include "physics/binding/vHavokPhysicsModule.h"

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisObject3D_cl.h"
#include "physics/binding/VisPhysicsRaycastBase_cl.h"
#include "physics/binding/vHavokBeforeWorldCreateDataObject_cl.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/binding/vHavokStaticMesh.h"
#include "physics/binding/vHavokSweepResult.h"
#include "physics/binding/vHavokVisualDebugger.h"
#include "physics/binding/vHavokWorldParams.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/BulletOverlapFilter.h"
#include "physics/kit/BulletWorld.h"
#include "physics/kit/hkpAllRayHitCollector.h"
#include "physics/kit/hkpConvexVerticesShape.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpWorld.h"
#include "physics/kit/hkpWorldRayCastInput.h"

// createWorld reads these defaults every time it builds a world, so changes take effect at the
// next creation.
vHavokPhysicsSetupWorldParams vHavokPhysicsModuleDefaultSetupWorldParams;
vHavokPhysicsRuntimeWorldParams vHavokPhysicsModuleDefaultRuntimeWorldParams;

VisCallback_cl vHavokPhysicsModule::OnBeforeInitializePhysics;
VisCallback_cl vHavokPhysicsModule::OnBeforeWorldCreated;
VisCallback_cl vHavokPhysicsModule::OnAfterDeInitializePhysics;
VisCallback_cl vHavokPhysicsModule::OnFetchPhysicsResults;
VisCallback_cl vHavokPhysicsModule::OnWorkerThreadCreated;
VisCallback_cl vHavokPhysicsModule::OnWorkerThreadFinished;

// The kit is shared, so the sync info always comes back with both fields null.
HavokSyncInfo vHavokPhysicsModuleGetSyncInfo() {
  return {};
}

namespace {

// The engine object behind a collidable: the owner of a rigid-body component
// or a static mesh instance.
VisTypedEngineObject_cl* engineObjectOf(const hkpCollidable* collidable) {
  // Collidables that are not rigid bodies, and bodies that belong to neither a component nor a
  // static mesh, give null.
  const hkpRigidBody* body = hkpGetRigidBody(collidable);
  if (!body)
    return nullptr;
  if (vHavokRigidBody* component = vHavokRigidBody::FromHkRigidBody(body))
    return component->GetOwner();
  if (vHavokStaticMesh* mesh = vHavokStaticMesh::FromHkRigidBody(body))
    return mesh->GetWrappedStaticMesh(0);
  return nullptr;
}

// Depth of an object in the scene hierarchy.
int depthOf(const VisTypedEngineObject_cl* owner) {
  int depth = 0;
  // An object that is not a VisObject3D_cl counts as depth 0.
  const auto* o = dynamic_cast<const VisObject3D_cl*>(owner);
  for (; o && o->GetParent(); o = o->GetParent())
    ++depth;
  return depth;
}

} // namespace

// The newest module becomes the instance, and it hears about each loaded scene through
// m_sceneLoaded.
vHavokPhysicsModule::vHavokPhysicsModule() {
  if (s_instance)
    Vision::Error.Warning("Physics: a second physics module replaces the first as the instance");
  s_instance = this;
  m_sceneLoaded.module = this;
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(&m_sceneLoaded);
}

vHavokPhysicsModule::~vHavokPhysicsModule() {
  // The world goes first so that bodies have already left it when they are told the module is
  // gone; then every cached shape is released.
  destroyWorld();
  for (vHavokRigidBody* b : std::vector<vHavokRigidBody*>(m_rigidBodies))
    b->onModuleGone();
  purgeMeshShapes(true);
  // The instance is cleared only if another module has not taken it over.
  if (s_instance == this)
    s_instance = nullptr;
}

// --- world lifetime ---

bool vHavokPhysicsModule::initService(const VisAppConfig_cl&) {
  createWorld();
  return true;
}

void vHavokPhysicsModule::deInitService() {
  destroyWorld();
}

// A second call while a world exists does nothing.
void vHavokPhysicsModule::createWorld() {
  if (m_world)
    return;
  IVisCallbackDataObject_cl beforeInitializePhysicsData(&OnBeforeInitializePhysics);
  OnBeforeInitializePhysics.TriggerCallbacks(&beforeInitializePhysicsData);

  const vHavokPhysicsRuntimeWorldParams& runtime = vHavokPhysicsModuleDefaultRuntimeWorldParams;
  hkpWorldCinfo info;
  info.m_gravity.set(runtime.m_fGravityX, runtime.m_fGravityY, runtime.m_fGravityZ);
  // Without auto compute, the broadphase uses the manual size from the runtime parameters.
  if (!runtime.m_bBroadphaseAutoCompute)
    info.setBroadPhaseWorldSize(runtime.m_fBroadphaseManualSize);
  // The scale is set before OnBeforeWorldCreated so that handlers already see the new unit; a
  // refused scale keeps the previous one.
  vHavokConversionUtils::SetHavok2VisionScale(
      vHavokPhysicsModuleDefaultSetupWorldParams.m_fHavokToVisionScale);
  vHavokBeforeWorldCreateDataObject_cl data(&OnBeforeWorldCreated, info);
  OnBeforeWorldCreated.TriggerCallbacks(&data);

  // The world is built only after the handlers had their chance to change info.
  m_world = new hkpWorld(info);
  m_world->setCollisionFilter(m_filter);
  m_accumulatedTime = 0.0f;
  vHavokVisualDebugger::collectDefaultViewers();

  // Static geometry is in place before bodies join, and the application learns of the module only
  // once the world is complete.
  syncStaticGeometry();
  // Loops over bodies work on a copy, so a body that registers or unregisters during the call does
  // not disturb the iteration.
  for (vHavokRigidBody* b : std::vector<vHavokRigidBody*>(m_rigidBodies))
    b->onWorldCreated();
  if (VisionApp_cl* app = Vision::GetApplication())
    app->SetPhysicsModule(this);
}

void vHavokPhysicsModule::destroyWorld() {
  if (!m_world)
    return;
  // The application lets go of the module first, and only if it still points at this one.
  if (VisionApp_cl* app = Vision::GetApplication(); app && app->GetPhysicsModule() == this)
    app->SetPhysicsModule(nullptr);
  // Queued ray casts are marked finished with no hits, because they will never run.
  for (VisPhysicsRaycastBase_cl* r : m_raycasts)
    r->bFinished = true;
  m_raycasts.clear();
  for (vHavokRigidBody* b : std::vector<vHavokRigidBody*>(m_rigidBodies))
    b->onWorldGone();
  for (auto& m : m_staticMeshes)
    m->onWorldGone();
  m_staticMeshes.clear();
  hkpWorld* world = m_world;
  // m_world is cleared before the world's reference is dropped, so the module reports no world
  // from that point on.
  m_world = nullptr;
  world->removeReference();
  vHavokVisualDebugger::clearViewers();
  IVisCallbackDataObject_cl afterDeInitializePhysicsData(&OnAfterDeInitializePhysics);
  OnAfterDeInitializePhysics.TriggerCallbacks(&afterDeInitializePhysicsData);
}

// --- stepping ---

void vHavokPhysicsModule::RunPhysics(float dt) {
  // Pausing keeps the leftover time, and negative, NaN or infinite frame times are refused whole.
  if (!m_world || m_paused)
    return;
  if (!(dt >= 0.0f) || !std::isfinite(dt)) {
    Vision::Error.Warning("Physics: a frame time of %g is ignored", dt);
    return;
  }
  syncStaticGeometry();
  m_accumulatedTime += dt;
  // A frame time of exactly one step must give one step despite rounding.
  constexpr float slack = 1.0e-6f;
  int steps = 0;
  // Each step consumes one fixed step of accumulated time, with forces applied just before it. For
  // example, 2.5 steps' worth of time gives two steps and carries half a step, but never more than
  // MaxStepsPerRun steps.
  while (m_accumulatedTime + slack >= FixedTimeStep && steps < MaxStepsPerRun) {
    for (vHavokRigidBody* b : std::vector<vHavokRigidBody*>(m_rigidBodies))
      b->applyPendingForce(FixedTimeStep);
    m_world->stepDeltaTime(FixedTimeStep);
    m_accumulatedTime = std::max(0.0f, m_accumulatedTime - FixedTimeStep);
    ++steps;
  }
  // A backlog beyond the cap is dropped.
  if (m_accumulatedTime + slack >= FixedTimeStep)
    m_accumulatedTime = 0.0f;
  // Queued casts run only after a step has moved the world. The swap makes a request queued again
  // from onHit wait for the next run instead of changing the list being walked.
  if (steps > 0) {
    std::vector<VisPhysicsRaycastBase_cl*> queued;
    queued.swap(m_raycasts);
    for (VisPhysicsRaycastBase_cl* r : queued)
      PerformRaycast(r);
  }
}

void vHavokPhysicsModule::FetchPhysicsResults() {
  // Owners are written only when a world exists, but listeners are told on every call.
  if (m_world)
    syncEntitiesFromPhysics();
  IVisCallbackDataObject_cl fetchPhysicsResultsData(&OnFetchPhysicsResults);
  OnFetchPhysicsResults.TriggerCallbacks(&fetchPhysicsResultsData);
}

void vHavokPhysicsModule::syncEntitiesFromPhysics() {
  // Parents first: a parent that moves carries its children along, and the
  // children's own bodies have the last word.
  std::vector<vHavokRigidBody*> moving;
  for (vHavokRigidBody* b : m_rigidBodies)
    if (b->needsSyncFromPhysics())
      moving.push_back(b);
  // The stable sort keeps registration order among bodies at the same depth.
  std::stable_sort(moving.begin(), moving.end(), [](const vHavokRigidBody* a, const vHavokRigidBody* b) {
    return depthOf(a->GetOwner()) < depthOf(b->GetOwner());
  });
  // s_syncing is true only while owners are being written from physics.
  s_syncing = true;
  for (vHavokRigidBody* b : moving)
    b->syncOwnerFromPhysics();
  s_syncing = false;
}

// --- marks and collision groups ---

void vHavokPhysicsModule::MarkForRead() const {
  // All four marks do nothing when there is no world.
  if (m_world)
    m_world->markForRead();
}

void vHavokPhysicsModule::UnmarkForRead() const {
  if (m_world)
    m_world->unmarkForRead();
}

void vHavokPhysicsModule::MarkForWrite() {
  if (m_world)
    m_world->markForWrite();
}

void vHavokPhysicsModule::UnmarkForWrite() {
  if (m_world)
    m_world->unmarkForWrite();
}

// Only the module's copy of the filter changes; the world sees it after UpdateGroupsCollision or
// at the next createWorld.
void vHavokPhysicsModule::SetGroupsCollision(int layerA, int layerB, bool enabled) {
  if (enabled)
    m_filter.enableCollisionsBetween(layerA, layerB);
  else
    m_filter.disableCollisionsBetween(layerA, layerB);
}

void vHavokPhysicsModule::UpdateGroupsCollision() {
  if (!m_world)
    return;
  m_world->markForWrite();
  m_world->setCollisionFilter(m_filter);
  m_world->unmarkForWrite();
}

// Both calls pass straight to the shared conversion scale, which is also reset from the setup
// parameters on each createWorld.
void vHavokPhysicsModule::SetVisionWorldScale(float scale) {
  vHavokConversionUtils::SetHavok2VisionScale(scale);
}

float vHavokPhysicsModule::GetVisionWorldScale() const {
  return vHavokConversionUtils::GetHavok2VisionScale();
}

// --- engine objects ---

void vHavokPhysicsModule::addRigidBody(vHavokRigidBody* body) {
  // Registering the same body twice keeps a single entry.
  if (std::find(m_rigidBodies.begin(), m_rigidBodies.end(), body) == m_rigidBodies.end())
    m_rigidBodies.push_back(body);
}

void vHavokPhysicsModule::removeRigidBody(vHavokRigidBody* body) {
  std::erase(m_rigidBodies, body);
}

vHavokStaticMesh* vHavokPhysicsModule::getStaticMesh(int index) const {
  // An out-of-range index gives null.
  return index >= 0 && index < getNumStaticMeshes() ? m_staticMeshes[std::size_t(index)].GetPtr() : nullptr;
}

// Static mesh wrappers follow the game's static mesh instances by pointer. Wrappers of instances
// still present are reused, and new instances get new ones.
void vHavokPhysicsModule::syncStaticGeometry() {
  if (!m_world)
    return;
  // Usually nothing changed: the same instances in the same order.
  const int count = Vision::Game.GetStaticMeshInstanceCount();
  bool same = count == getNumStaticMeshes();
  for (int i = 0; same && i < count; ++i)
    same = m_staticMeshes[std::size_t(i)]->GetWrappedStaticMesh(0) == Vision::Game.GetStaticMeshInstance(i);
  if (same)
    return;
  std::map<VisStaticMeshInstance_cl*, VSmartPtr<vHavokStaticMesh>> old;
  for (auto& m : m_staticMeshes)
    old[m->GetWrappedStaticMesh(0)] = m;
  std::vector<VSmartPtr<vHavokStaticMesh>> now;
  for (int i = 0; i < count; ++i) {
    VisStaticMeshInstance_cl* instance = Vision::Game.GetStaticMeshInstance(i);
    // Null instances get no wrapper.
    if (!instance)
      continue;
    auto it = old.find(instance);
    now.push_back(it != old.end() ? it->second : VSmartPtr<vHavokStaticMesh>(new vHavokStaticMesh(instance)));
  }
  m_staticMeshes = std::move(now);
  old.clear(); // instances that left the world lose their bodies here
  // Shapes used only by the dropped wrappers now have the cache as their sole holder and are
  // freed.
  purgeMeshShapes(false);
}

// The caller gets its own reference to the shape, and the cache keeps another. The key holds the
// scale in physics units, so the same mesh at another scale or world scale gets a separate shape.
hkpShape* vHavokPhysicsModule::getMeshShape(const VBaseMesh* mesh, bool convex, const hkvVec3& scale) {
  if (!mesh)
    return nullptr;
  const float s = vHavokConversionUtils::GetVision2HavokScale();
  const MeshShapeKey key{mesh, convex, scale.x * s, scale.y * s, scale.z * s, 0.0f};
  auto it = m_meshShapes.find(key);
  if (it == m_meshShapes.end()) {
    // Refused by its count before any of it is copied.
    if (!convex && mesh->GetTriangleCount() > hkpTriangleMeshShape::MaxTriangles) {
      Vision::Error.Warning(
          "Physics: the mesh \"%s\" has %d triangles, more than the %d a collision mesh can "
          "hold; it gives no collision shape",
          mesh->GetFilename(), mesh->GetTriangleCount(), hkpTriangleMeshShape::MaxTriangles);
      return nullptr;
    }
    // Vertices are scaled per axis and converted to physics units. For example, with world scale 2
    // and mesh scale 4, x = 1 becomes 2.
    std::vector<hkVector4> vertices;
    vertices.reserve(mesh->GetPositions().size());
    for (const hkvVec3& p : mesh->GetPositions())
      vertices.push_back({p.x * scale.x * s, p.y * scale.y * s, p.z * scale.z * s});
    hkpShape* shape = nullptr;
    if (convex) {
      shape = new hkpConvexVerticesShape(vertices);
    } else {
      std::vector<int> indices(mesh->GetIndices().begin(), mesh->GetIndices().end());
      shape = new hkpTriangleMeshShape(std::move(vertices), std::move(indices));
    }
    // A shape that comes out empty is dropped at once and not cached, so each later request tries
    // again and warns again.
    if (shape->isEmpty()) {
      Vision::Error.Warning("Physics: the mesh \"%s\" gives no collision shape", mesh->GetFilename());
      shape->removeReference();
      return nullptr;
    }
    it = m_meshShapes.emplace(key, MeshShape{const_cast<VBaseMesh*>(mesh), shape}).first;
  }
  // Two bodies using the same mesh, convexity and scale share one shape, with a reference count of
  // 3 including the cache.
  it->second.shape->addReference();
  return it->second.shape;
}

void vHavokPhysicsModule::purgeMeshShapes(bool all) {
  // Shapes that only the cache holds go (all of them when the module goes;
  // their other holders keep their own references).
  for (auto it = m_meshShapes.begin(); it != m_meshShapes.end();) {
    // A count of 1 means only the cache still holds the shape.
    if (all || it->second.shape->getReferenceCount() == 1) {
      it->second.shape->removeReference();
      it = m_meshShapes.erase(it);
    } else {
      ++it;
    }
  }
}

// --- queries ---

void vHavokPhysicsModule::QueueRaycast(VisPhysicsRaycastBase_cl* request) {
  // A request made without a world is finished at once with no hits, and queuing the same request
  // twice keeps one entry.
  if (!request)
    return;
  request->bFinished = false;
  if (!m_world) {
    request->bFinished = true;
    return;
  }
  if (std::find(m_raycasts.begin(), m_raycasts.end(), request) == m_raycasts.end())
    m_raycasts.push_back(request);
}

void vHavokPhysicsModule::CancelRaycast(VisPhysicsRaycastBase_cl* request) {
  // A cancelled request keeps bFinished false because it never ran.
  std::erase(m_raycasts, request);
}

void vHavokPhysicsModule::PerformRaycast(VisPhysicsRaycastBase_cl* request) {
  if (!request)
    return;
  // The request counts as finished even when there is no world and no hit was reported.
  request->bFinished = true;
  if (!m_world)
    return;
  hkpWorldRayCastInput input;
  // Ends are converted to physics units, and the impact point below is rebuilt in engine units
  // from the fraction.
  input.m_from = vHavokConversionUtils::VisPosToHkPos(request->vRayStart);
  input.m_to = vHavokConversionUtils::VisPosToHkPos(request->vRayEnd);
  input.m_filterInfo = request->iCollisionBitmask;
  hkpAllRayHitCollector hits;
  m_world->markForRead();
  m_world->castRay(input, hits);
  m_world->unmarkForRead();
  hits.sortHits();
  for (const hkpWorldRayCastOutput& h : hits.getHits()) {
    VisPhysicsHit_cl hit;
    hit.fHitFraction = h.m_hitFraction;
    hit.vImpactPoint = hkvVec3::lerp(request->vRayStart, request->vRayEnd, h.m_hitFraction);
    hit.vImpactNormal = vHavokConversionUtils::HkVecToVisVec(h.m_normal);
    hit.pHitObject = engineObjectOf(h.m_rootCollidable);
    const hkpRigidBody* body = hkpGetRigidBody(h.m_rootCollidable);
    // The low two bits of the body's user data hold the tag that marks static level geometry.
    hit.isStaticGeometry = body && (body->getUserData() & 3u) == StaticGeometryTag;
    // The request's onHit returning false ends delivery of the remaining hits.
    if (!request->onHit(hit))
      break;
  }
}

int vHavokPhysicsModule::PerformSweep(vHavokSweepResult* results, int maxResults, vHavokRigidBody* body,
                                      const hkvVec3& direction, float distance) {
  hkpRigidBody* hk = body ? body->GetHkRigidBody() : nullptr;
  // A missing world, body or result array, a maxResults of 0 or less, or a distance that is not
  // finite and positive gives 0 hits.
  if (!m_world || !hk || !results || maxResults <= 0 || !(distance > 0.0f) || !std::isfinite(distance))
    return 0;
  hkvVec3 dir = direction;
  // A zero direction cannot be normalised and gives 0.
  if (!dir.normalize())
    return 0;
  const auto* shape = dynamic_cast<const btConvexShape*>(hk->getShape()->getBulletShape());
  if (!shape) {
    Vision::Error.Warning("Physics: only bodies with a convex shape can be swept");
    return 0;
  }
  // For example, a distance of 10 at world scale 2 sweeps 5 physics units, and a hit at fraction
  // 0.3 is reported at 3 engine units.
  const float length = distance * vHavokConversionUtils::GetVision2HavokScale();
  const btTransform from = hk->getBulletBody()->getWorldTransform();
  btTransform to = from;
  to.setOrigin(from.getOrigin() +
               BulletConversion::toBullet(vHavokConversionUtils::VisVecToHkVec(dir)) * length);

  struct Sweep : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    const BulletOverlapFilter* filter;
    std::vector<std::pair<float, btCollisionWorld::LocalConvexResult>> hits;
    // What the body would run into by the collision filter alone: a
    // fixed or keyframed body swept down meets the ground too, though two
    // such bodies never pair in the world.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return other != self && filter->queryCollides(static_cast<hkUint32>(self->getUserIndex2()), other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (!normalInWorldSpace)
        r.m_hitNormalLocal = r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      hits.emplace_back(r.m_hitFraction, r);
      return m_closestHitFraction; // keep going: every hit counts
    }
  } sweep;
  sweep.self = hk->getBulletBody();
  // The filter is built from the world's current collision filter, and the sweep runs under a read
  // mark.
  BulletOverlapFilter filter(m_world->getCollisionFilter());
  sweep.filter = &filter;
  m_world->markForRead();
  m_world->getBulletWorld()->convexSweepTest(shape, from, to, sweep);
  m_world->unmarkForRead();

  // Hits are sorted by fraction, with ties keeping the order the sweep found them in; only the
  // first maxResults are written out.
  std::stable_sort(sweep.hits.begin(), sweep.hits.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const int count = std::min<int>(maxResults, static_cast<int>(sweep.hits.size()));
  for (int i = 0; i < count; ++i) {
    const auto& [fraction, r] = sweep.hits[i];
    vHavokSweepResult& out = results[i];
    out.m_fDistance = fraction * distance;
    out.m_vContactPoint =
        vHavokConversionUtils::HkPosToVisPos(BulletConversion::fromBullet(r.m_hitPointLocal));
    hkVector4 n = BulletConversion::fromBullet(r.m_hitNormalLocal);
    n.normalize3();
    out.m_vNormal = vHavokConversionUtils::HkVecToVisVec(n);
    out.m_pHitCollidable =
        static_cast<hkpWorldObject*>(r.m_hitCollisionObject->getUserPointer())->getCollidable();
  }
  return count;
}

// Sweeps the body straight down along -z up to distance and moves it by the first hit's distance.
// It returns false, leaving the body where it was, when nothing lies within reach.
bool vHavokPhysicsModule::DropToFloor(vHavokRigidBody* body, float distance) {
  vHavokSweepResult hit;
  if (PerformSweep(&hit, 1, body, hkvVec3(0, 0, -1), distance) == 0)
    return false;
  body->SetPosition(body->GetPosition() - hkvVec3(0, 0, hit.m_fDistance));
  return true;
}

void vHavokPhysicsModule::releaseBody(hkpRigidBody* body) {
  if (!body)
    return;
  // A body still in a world is removed from it under a write mark before its user data, including
  // the static tag, is cleared and its reference is dropped.
  if (hkpWorld* world = body->getWorld()) {
    world->markForWrite();
    world->removeEntity(body);
    world->unmarkForWrite();
  }
  body->setUserData(0);
  body->removeReference();
}
