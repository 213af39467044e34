/*
 * Puts the rigid-body world's interface on top of a Bullet collision world. The constructor builds
 * the Bullet pieces and installs the layer's overlap filter. The add and remove methods keep the
 * world's lists, the objects' back-pointers and the reference counts in step with Bullet. While
 * stepDeltaTime runs, m_stepping is set, and those changes are queued in m_deferred to run when
 * the step ends. Queries (rays, phantom contacts, box overlaps) go through the same filter, and
 * box shapes get an exact ray test of their own. A recursive mutex with a depth counter implements
 * the read and write marks.
 */
#include "physics/kit/hkpWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/BulletOverlapFilter.h"
#include "physics/kit/BulletWorld.h"
#include "physics/kit/hkpAction.h"
#include "physics/kit/hkpCdBodyPairCollector.h"
#include "physics/kit/hkpCdPoint.h"
#include "physics/kit/hkpCdPointCollector.h"
#include "physics/kit/hkpConstraintData.h"
#include "physics/kit/hkpConstraintInstance.h"
#include "physics/kit/hkpContactListener.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpRayHitCollector.h"
#include "physics/kit/hkpShapePhantom.h"
#include "physics/kit/hkpTriggerVolume.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

using BulletConversion::fromBullet;
using BulletConversion::toBullet;

namespace {

// Marks contact points that have been reported (Bullet keeps the per-point
// user data while a point persists and clears it for new points).
int s_reportedMarker;
// Only the address matters: it is a unique non-null value to store in a contact point, and the int
// itself is never read.
void* const ReportedPoint = &s_reportedMarker;

// Relies on each Bullet object's user pointer being its owning world object, or null.
hkpWorldObject* ownerOf(const btCollisionObject* object) {
  return static_cast<hkpWorldObject*>(object->getUserPointer());
}

// Null when the object has no owner; callers must also expect null from hkpGetRigidBody.
hkpRigidBody* bodyOf(const btCollisionObject* object) {
  hkpWorldObject* owner = ownerOf(object);
  return owner ? hkpGetRigidBody(owner->getCollidable()) : nullptr;
}

// Linear search, so each check costs one pass over the list.
template <class T> bool contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Keeps the list free of duplicates, for example when one pair of objects yields several contact
// points.
template <class T> void addUnique(std::vector<T*>& list, T* item) {
  if (!contains(list, item))
    list.push_back(item);
}

// Contact test of one object against the bodies whose bounds come within
// `reach` of it, through the layer's filter.
using Accept = std::function<bool(const btCollisionObject*)>;
using Report = std::function<void(btManifoldPoint&, const btCollisionObject* other, bool queryIsA)>;

// contactPairTest may hand the pair over in either order, so queryIsA tells the callback which
// side is the queried object. That lets it pick the other object and orient normals. m_report is
// held by reference and must outlive this callback.
struct PairReport : btCollisionWorld::ContactResultCallback {
  PairReport(const btCollisionObject* self, const Report& report) : m_self(self), m_report(report) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    const bool queryIsA = w0->getCollisionObject() == m_self;
    m_report(cp, queryIsA ? w1->getCollisionObject() : w0->getCollisionObject(), queryIsA);
    return 0;
  }
  const btCollisionObject* m_self;
  const Report& m_report;
};

// Gathers every broadphase proxy whose bounds overlap the tested box; returning true keeps the
// broadphase walk going.
struct Candidates : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    m_objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*> m_objects;
};

// Widens the object's bounds by reach on every axis, so bounds (0,0,0)-(1,1,1) with reach 0.1 test
// (-0.1,-0.1,-0.1)-(1.1,1.1,1.1). Setting the threshold to reach lets points up to that distance
// apart be reported; with reach 0, only touching or penetrating points are reported.
void queryObject(btCollisionWorld& world, btCollisionObject* self, float reach, const Accept& accept,
                 const Report& report) {
  btVector3 lo, hi;
  self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
  const btVector3 margin(reach, reach, reach);
  Candidates candidates;
  world.getBroadphase()->aabbTest(lo - margin, hi + margin, candidates);
  PairReport result(self, report);
  result.m_closestDistanceThreshold = reach;
  for (btCollisionObject* other : candidates.m_objects)
    if (other != self && accept(other))
      world.contactPairTest(self, other, result);
}

// An exact ray test against a box shape: Bullet's own ray test of convex
// shapes is approximate and centimetres off on large boxes (a ground slab).
// The fraction along from..to and the world normal of the face entered; a
// ray that starts inside the box does not hit it.
bool rayBox(const btCollisionObject* object, const btVector3& from, const btVector3& to, btScalar& fraction,
            btVector3& normal) {
  // The static_cast is only valid after isBox has passed. Both ends are moved into the box's own
  // frame, where it is axis-aligned and centred on the origin.
  const auto* box = static_cast<const btBoxShape*>(object->getCollisionShape());
  const btVector3 half = box->getHalfExtentsWithMargin();
  const btTransform& transform = object->getWorldTransform();
  const btTransform inverse = transform.inverse();
  const btVector3 a = inverse(from);
  const btVector3 d = inverse(to) - a;
  // [enter, leave] is the part of the ray still inside every slab, clipped to 0..1. A ray starting
  // inside never raises enter above 0, so axis stays -1.
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a slab misses if it starts outside it; otherwise that slab sets no limit.
    if (btFabs(d[i]) < btScalar(1e-12)) {
      if (a[i] < -half[i] || a[i] > half[i])
        return false;
      continue;
    }
    // Example: half 1, a 3 below the centre, d 4: t1 = (-1+3)/4 = 0.5 and t2 = (1+3)/4 = 1.0, so
    // the ray enters at 0.5 through the negative face (s -1). With d negative the two swap and the
    // face is the positive one.
    btScalar t1 = (-half[i] - a[i]) / d[i];
    btScalar t2 = (half[i] - a[i]) / d[i];
    btScalar s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    // The slab entered last decides the face hit, and its side gives the normal's sign.
    if (t1 > enter) {
      enter = t1;
      axis = i;
      side = s;
    }
    // An empty interval means the slabs are never all entered at once, so the ray misses.
    leave = std::min(leave, t2);
    if (enter > leave)
      return false;
  }
  if (axis < 0)
    return false;
  btVector3 local(0, 0, 0);
  local[axis] = side;
  fraction = enter;
  // Only the rotation applies to a direction, so the local face normal is turned by the basis
  // without translation.
  normal = transform.getBasis() * local;
  return true;
}

// A missing shape counts as not a box.
bool isBox(const btCollisionObject* object) {
  return object->getCollisionShape() && object->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// Bullet's ray results through the layer's filter. Boxes are left to
// rayBox: they are listed in m_boxes instead of being tested by Bullet.
template <class Base> struct FilteredRay : Base {
  // Bullet calls needsCollision for each broadphase candidate. Objects are dropped when they are
  // the ignored body or the filter rejects them. Boxes are listed in m_boxes and returned as
  // rejected, so Bullet never tests them. needsCollision is const, hence the mutable list.
  FilteredRay(const btVector3& from, const btVector3& to, const BulletOverlapFilter& filter,
              const hkpWorldRayCastInput& input)
      : Base(from, to), m_filter(filter), m_info(input.m_filterInfo),
        m_ignored(input.m_ignoredBody ? input.m_ignoredBody->getBulletBody() : nullptr) {}
  bool accepts(const btCollisionObject* object) const {
    return object != m_ignored && m_filter.queryCollides(m_info, object);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!accepts(object))
      return false;
    if (isBox(object)) {
      m_boxes.push_back(object);
      return false;
    }
    return true;
  }
  const BulletOverlapFilter& m_filter;
  hkUint32 m_info;
  const btCollisionObject* m_ignored;
  mutable std::vector<const btCollisionObject*> m_boxes;
};

// Adds the hits on the listed boxes to a closest-hit result.
void addBoxHits(FilteredRay<btCollisionWorld::ClosestRayResultCallback>& ray) {
  for (const btCollisionObject* box : ray.m_boxes) {
    btScalar fraction;
    btVector3 normal;
    if (rayBox(box, ray.m_rayFromWorld, ray.m_rayToWorld, fraction, normal) &&
        fraction < ray.m_closestHitFraction) {
      ray.m_closestHitFraction = fraction;
      ray.m_collisionObject = box;
      ray.m_hitNormalWorld = normal;
      ray.m_hitPointWorld = ray.m_rayFromWorld.lerp(ray.m_rayToWorld, fraction);
    }
  }
  // Clearing the list keeps a second call from adding the same boxes again.
  ray.m_boxes.clear();
}

// A zero-length ray is refused silently; only non-finite ends are reported.
bool validRay(const hkpWorldRayCastInput& input) {
  if (!input.m_from.isOk3() || !input.m_to.isOk3()) {
    Vision::Error.Warning("Physics: a ray with an end that is not finite is ignored");
    return false;
  }
  return (input.m_to - input.m_from).lengthSquared3() > 0.0f;
}

hkVector4 unitNormal(const btVector3& n) {
  hkVector4 v = fromBullet(n);
  v.normalize3();
  return v;
}

// The ray's closest hit, the listed boxes' included, into `output` (left as
// it is without a hit).
void writeClosestHit(FilteredRay<btCollisionWorld::ClosestRayResultCallback>& ray,
                     hkpWorldRayCastOutput& output) {
  // Box hits are added before hasHit() is checked, so a ray that only hits boxes still reports a
  // hit.
  addBoxHits(ray);
  if (!ray.hasHit())
    return;
  output.m_hitFraction = ray.m_closestHitFraction;
  output.m_normal = unitNormal(ray.m_hitNormalWorld);
  output.m_rootCollidable = ownerOf(ray.m_collisionObject)->getCollidable();
}

// While `world` steps: keeps `change(object)` for the end of the step, with
// a reference that keeps the object until then (true). Otherwise nothing.
template <class T, class Change> bool deferHoldingReference(hkpWorld& world, T* object, Change change) {
  // The extra reference keeps the object alive while it waits in the queue. The queued operation
  // drops it after running change. When the world is not stepping, this returns false and the
  // caller makes the change at once.
  const bool deferred = world.deferWhileStepping([object, change] {
    change(object);
    object->removeReference();
  });
  if (deferred)
    object->addReference();
  return deferred;
}

} // namespace

// Gravity is cleaned first because it goes on to Bullet and to every added body. The Bullet world
// is built last, from the four parts before it. The overlap filter is installed on its pair cache
// so that every broadphase pair is judged by the layer's filter.
hkpWorld::hkpWorld(const hkpWorldCinfo& info) : m_info(info) {
  if (!m_info.m_gravity.isOk3()) {
    Vision::Error.Warning("Physics: a world gravity that is not finite is replaced by 0");
    m_info.m_gravity.setZero();
  }
  m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
  m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
  m_broadphase = std::make_unique<btDbvtBroadphase>();
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_bulletWorld = std::make_unique<BulletWorld>(*this, m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                m_configuration.get());
  m_overlapFilter = std::make_unique<BulletOverlapFilter>(m_filter);
  m_bulletWorld->getPairCache()->setOverlapFilterCallback(m_overlapFilter.get());
  m_bulletWorld->setGravity(toBullet(m_info.m_gravity));
  // Moved bodies update their own bounds (see updateBulletAabb).
  m_bulletWorld->setForceUpdateAllAabbs(false);
}

// Each list is copied because every remove call erases from the member list being walked. Actions
// and constraints go before the bodies they refer to. The Bullet world is reset at the end, while
// the parts it was built on still exist.
hkpWorld::~hkpWorld() {
  for (hkpAction* a : std::vector<hkpAction*>(m_actions))
    removeAction(a);
  for (hkpConstraintInstance* c : std::vector<hkpConstraintInstance*>(m_constraints))
    removeConstraint(c);
  for (hkpPhantom* p : std::vector<hkpPhantom*>(m_phantoms))
    removePhantom(p);
  for (hkpRigidBody* b : std::vector<hkpRigidBody*>(m_entities))
    removeEntity(b);
  runDeferred();
  m_bulletWorld.reset();
}

// --- marks ---

void hkpWorld::mark() const {
  // Blocks until no other thread holds the world. m_markDepth counts the marks, which matters only
  // to the holder, since no one else can get in.
  m_markMutex.lock();
  ++m_markDepth;
}

void hkpWorld::unmark(const char* kind) const {
  // try_lock succeeds at once for the holder (the mutex is recursive), and for
  // anybody when nobody holds it.
  if (!m_markMutex.try_lock()) {
    Vision::Error.Warning("Physics: %s from a thread that has not marked the world; ignored", kind);
    return;
  }
  // A free mutex means depth 0, so this case covers both an unmark by a free-running thread and an
  // extra unmark by the holder. Only the try_lock's level is released.
  if (m_markDepth == 0) {
    m_markMutex.unlock();
    Vision::Error.Warning("Physics: %s without a matching mark; ignored", kind);
    return;
  }
  // Two unlocks: one for the try_lock, one for the mark being undone. After two marks the count is
  // 2; try_lock makes 3, and this leaves 1 with depth 1.
  --m_markDepth;
  m_markMutex.unlock();
  m_markMutex.unlock();
}

// Read and write marks take the same exclusive mutex, so a read mark also keeps other readers out.
void hkpWorld::markForRead() const {
  mark();
}

void hkpWorld::unmarkForRead() const {
  unmark("unmarkForRead");
}

void hkpWorld::markForWrite() {
  mark();
}

void hkpWorld::unmarkForWrite() {
  unmark("unmarkForWrite");
}

// --- stepping ---

bool hkpWorld::deferWhileStepping(std::function<void()> operation) {
  // Outside a step this returns false, and the caller does the work itself.
  if (!m_stepping)
    return false;
  m_deferred.push_back(std::move(operation));
  return true;
}

// The queue is moved out before running, so operations that add to m_deferred do not disturb the
// batch in progress. The loop repeats until nothing is left, and clear() is needed because a
// moved-from vector is only valid, not empty.
void hkpWorld::runDeferred() {
  while (!m_deferred.empty()) {
    std::vector<std::function<void()>> batch = std::move(m_deferred);
    m_deferred.clear();
    for (auto& operation : batch)
      operation();
  }
}

// The test rejects NaN, since every comparison with it is false, as well as negative and infinite
// values. Zero is ignored silently, while NaN or -0.016 is reported. After this, deltaTime > 0, so
// 1/deltaTime is finite.
void hkpWorld::stepDeltaTime(float deltaTime) {
  if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) {
    if (deltaTime != 0.0f)
      Vision::Error.Warning("Physics: a step of %g seconds is ignored", deltaTime);
    return;
  }
  mark();
  m_stepping = true;
  const hkStepInfo stepInfo{deltaTime, 1.0f / deltaTime, static_cast<float>(m_currentTime)};

  // Actions are run from a referenced copy, so one removed or released by another action's
  // callback stays valid. Any that has left this world is skipped.
  std::vector<hkpAction*> actions = m_actions;
  for (hkpAction* a : actions)
    a->addReference();
  for (hkpAction* a : actions)
    if (a->m_world == this)
      a->applyAction(stepInfo);
  for (hkpAction* a : actions)
    a->removeReference();

  // Who is in the trigger volumes as the step starts (bodies may have been
  // moved since the last step).
  updateTriggers(false);
  for (hkpRigidBody* b : m_entities)
    b->integrateKeyframed(deltaTime);

  // With maxSubSteps 0, Bullet takes one step of exactly deltaTime rather than fixed substeps.
  m_bulletWorld->stepSimulation(deltaTime, 0, deltaTime);
  // Bounds of the bodies where they are now, for triggers and for queries
  // until the next step.
  m_bulletWorld->updateAabbs();
  updateTriggers(true);

  // A double accumulates many small steps with less rounding than the float that getCurrentTime
  // returns.
  m_currentTime += deltaTime;
  // m_stepping is cleared first so the queued operations run directly instead of queuing again;
  // they still run under the step's mark.
  m_stepping = false;
  runDeferred();
  unmark("step");
}

// Walks every contact manifold and reports each contact point once, the first time it is seen.
// Bullet starts new points with null user data, and the marker is written before any listener
// runs. A pair is skipped unless both objects are rigid bodies, neither is a trigger and at least
// one has listeners.
void hkpWorld::afterCollisionDetection() {
  const bool fire = m_info.m_fireCollisionCallbacks;
  if (!fire)
    return;
  btDispatcher* dispatcher = m_bulletWorld->getDispatcher();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0)
      continue;
    hkpRigidBody* a = bodyOf(m->getBody0());
    hkpRigidBody* b = bodyOf(m->getBody1());
    if (!a || !b)
      continue;
    // Trigger volumes have no contact points.
    if (a->getTriggerVolume() || b->getTriggerVolume())
      continue;
    if (a->getContactListeners().empty() && b->getContactListeners().empty())
      continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.m_userPersistentData)
        continue;
      pt.m_userPersistentData = ReportedPoint;
      // The position is the midpoint of the two witness points. The distance is negative while the
      // bodies penetrate.
      hkContactPoint contact(fromBullet((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f),
                             unitNormal(pt.m_normalWorldOnB), pt.getDistance());
      hkpContactPointEvent event;
      event.m_bodies[0] = a;
      event.m_bodies[1] = b;
      event.m_contactPoint = &contact;
      // The separating velocity is computed once per point and shared by both sides' callbacks.
      float separatingVelocity = event.getSeparatingVelocity();
      event.m_separatingVelocity = &separatingVelocity;
      // The event goes to A's listeners, then to B's, with m_source set accordingly. The list is
      // copied, and each listener is checked again, so one removed by an earlier callback is not
      // called.
      for (int side = 0; side < 2; ++side) {
        hkpRigidBody* source = event.m_bodies[side];
        event.m_source = side == 0 ? hkpContactPointEvent::SOURCE_A : hkpContactPointEvent::SOURCE_B;
        const std::vector<hkpContactListener*> listeners = source->getContactListeners();
        for (hkpContactListener* l : listeners)
          if (contains(source->getContactListeners(), l))
            l->contactPointCallback(event);
      }
    }
  }
}

// Copies and references the trigger list so trigger bodies stay valid through the queries and
// events. Triggers that lost their volume or left this world are skipped.
void hkpWorld::updateTriggers(bool afterStep) {
  if (m_triggerBodies.empty())
    return;
  const std::vector<hkpRigidBody*> triggers = m_triggerBodies;
  for (hkpRigidBody* t : triggers)
    t->addReference();
  for (hkpRigidBody* t : triggers) {
    hkpTriggerVolume* volume = t->getTriggerVolume();
    if (!volume || t->getWorld() != this)
      continue;
    btCollisionObject* self = t->getBulletBody();
    std::vector<hkpRigidBody*> inside;
    // With reach 0 and distance < 0, only penetrating bodies count as inside; merely touching does
    // not. Bodies are judged by the same filter as ordinary body pairs.
    queryObject(
        *m_bulletWorld, self, 0.0f,
        [&](const btCollisionObject* other) { return m_overlapFilter->bodiesCollide(self, other); },
        [&](btManifoldPoint& cp, const btCollisionObject* other, bool) {
          if (cp.getDistance() < 0.0f)
            if (hkpRigidBody* body = bodyOf(other))
              addUnique(inside, body);
        });
    if (afterStep)
      volume->updateOverlaps(inside);
    else
      for (hkpRigidBody* body : inside)
        volume->insideAtStepStart(body);
  }
  for (hkpRigidBody* t : triggers)
    t->removeReference();
}

// --- bodies ---

hkpRigidBody* hkpWorld::addEntity(hkpRigidBody* body) {
  // A second add to the same world returns the body without a second reference. During a step, the
  // body is returned but is not counted by getNumEntities until the step ends.
  if (!body)
    return nullptr;
  if (body->m_world == this)
    return body;
  if (body->m_world) {
    Vision::Error.Warning("Physics: a body that is in another world cannot be added");
    return nullptr;
  }
  if (deferHoldingReference(*this, body, [this](hkpRigidBody* b) { addEntity(b); }))
    return body;
  body->addReference();
  body->m_world = this;
  m_entities.push_back(body);
  body->updateGravity(m_info.m_gravity);
  attachBulletBody(body);
  // Bodies that gain a trigger volume later are listed through triggerVolumeChanged.
  if (body->getTriggerVolume())
    m_triggerBodies.push_back(body);
  return body;
}

// Returns true for a deferred removal too, although the body stays in the world until the step
// ends.
bool hkpWorld::removeEntity(hkpRigidBody* body) {
  if (!body || body->m_world != this)
    return false;
  if (deferHoldingReference(*this, body, [this](hkpRigidBody* b) { removeEntity(b); }))
    return true;
  // This reference keeps the body alive through the callbacks below, even if one drops the last
  // outside reference.
  body->addReference();

  // Actions that act on the body are told first; those that stay in the
  // world no longer list it.
  std::vector<hkpAction*> actions = body->m_actions;
  // Only actions still attached when their turn comes are told; every copied action is detached
  // afterwards.
  for (hkpAction* a : actions)
    a->addReference();
  for (hkpAction* a : actions)
    if (contains(body->m_actions, a))
      a->entityRemovedCallback(body);
  for (hkpAction* a : actions) {
    detachActionFromEntity(a, body);
    a->removeReference();
  }

  // Any constraint using the body is removed, walking a copy since removal edits m_constraints.
  for (hkpConstraintInstance* c : std::vector<hkpConstraintInstance*>(m_constraints))
    if (c->getEntityA() == body || c->getEntityB() == body)
      removeConstraint(c);

  // The body's own volume is told first. Then the body leaves the trigger list, and the remaining
  // triggers are told it is gone.
  if (hkpTriggerVolume* volume = body->getTriggerVolume())
    volume->triggerBodyLeftWorld();
  std::erase(m_triggerBodies, body);
  for (hkpRigidBody* t : std::vector<hkpRigidBody*>(m_triggerBodies))
    if (hkpTriggerVolume* volume = t->getTriggerVolume())
      volume->bodyLeftWorld(body);

  for (hkpPhantom* p : m_phantoms)
    p->bodyLeftWorld(body);
  // Bullet lets go of the body only after every listener has run.
  detachBulletBody(body);
  body->m_world = nullptr;
  std::erase(m_entities, body);
  body->removeReference(); // the world's
  body->removeReference(); // ours, for the callbacks
  return true;
}

void hkpWorld::attachBulletBody(hkpRigidBody* body) {
  m_bulletWorld->addRigidBody(body->getBulletBody());
}

void hkpWorld::detachBulletBody(hkpRigidBody* body) {
  m_bulletWorld->removeRigidBody(body->getBulletBody());
}

// The constructor turns off Bullet's update of all bounds, so code that moves a body must call
// this for its bounds to be current.
void hkpWorld::updateBulletAabb(hkpRigidBody* body) {
  m_bulletWorld->updateSingleAabb(body->getBulletBody());
}

void hkpWorld::updateCollisionFilterOnWorldObject(hkpWorldObject* object) {
  if (object->getCollidable()->getOwnerType() != hkpCollidable::OwnerType::RigidBody)
    return; // phantoms read their information at each query
  // During a step the refresh is queued, and it runs only if the object is still in this world
  // when the step ends.
  if (deferHoldingReference(*this, object, [this](hkpWorldObject* o) {
        if (o->getWorld() == this)
          updateCollisionFilterOnWorldObject(o);
      }))
    return;
  btCollisionObject* o = object->getBulletObject();
  // Objects without a broadphase handle are not in the Bullet world and have no pairs to re-check.
  if (o->getBroadphaseHandle())
    m_bulletWorld->refreshBroadphaseProxy(o);
}

// Keeps m_triggerBodies in step with the body's volume; updateTriggers skips bodies that are not
// in this world.
void hkpWorld::triggerVolumeChanged(hkpRigidBody* body) {
  if (body->getTriggerVolume())
    addUnique(m_triggerBodies, body);
  else
    std::erase(m_triggerBodies, body);
}

void hkpWorld::setCollisionFilter(const hkpGroupFilter& filter) {
  m_filter = filter;
  // Each body's pairs are re-checked against the new filter; during a step this is queued per
  // body.
  for (hkpRigidBody* b : m_entities)
    updateCollisionFilterOnWorldObject(b);
}

// --- actions ---

hkpAction* hkpWorld::addAction(hkpAction* action) {
  if (!action)
    return nullptr;
  if (action->m_world == this)
    return action;
  if (action->m_world) {
    Vision::Error.Warning("Physics: the action \"%s\" is in another world and cannot be added",
                          action->getName());
    return nullptr;
  }
  // During a step, the action is returned but it is not added until the step ends.
  if (deferHoldingReference(*this, action, [this](hkpAction* a) { addAction(a); }))
    return action;
  action->addReference();
  action->m_world = this;
  m_actions.push_back(action);
  std::vector<hkpEntity*> entities;
  action->getEntities(entities);
  // Bodies outside this world are reported and left unattached; the action is still added.
  for (hkpEntity* e : entities)
    attachActionToEntity(action, e);
  action->addedToWorld(this);
  return action;
}

void hkpWorld::removeAction(hkpAction* action) {
  if (!action || action->m_world != this)
    return;
  if (deferHoldingReference(*this, action, [this](hkpAction* a) { removeAction(a); }))
    return;
  // The action is told while its bodies are still attached. Those bodies are then detached from a
  // copy, since detaching erases from m_attachedEntities.
  action->removedFromWorld(this);
  for (hkpEntity* e : std::vector<hkpEntity*>(action->m_attachedEntities))
    detachActionFromEntity(action, e);
  action->m_world = nullptr;
  std::erase(m_actions, action);
  action->removeReference();
}

void hkpWorld::attachActionToEntity(hkpAction* action, hkpEntity* entity) {
  if (!action || !entity || action->m_world != this)
    return;
  if (entity->m_world != this) {
    Vision::Error.Warning("Physics: the action \"%s\" acts on a body that is not in its world",
                          action->getName());
    return;
  }
  // Both sides' lists are kept matching and free of duplicates.
  addUnique(entity->m_actions, action);
  addUnique(action->m_attachedEntities, entity);
}

void hkpWorld::detachActionFromEntity(hkpAction* action, hkpEntity* entity) {
  if (!action || !entity)
    return;
  // Neither list needs to hold the other; erasing something absent does nothing.
  std::erase(entity->m_actions, action);
  std::erase(action->m_attachedEntities, entity);
}

// --- constraints ---

hkpConstraintInstance* hkpWorld::addConstraint(hkpConstraintInstance* constraint) {
  if (!constraint)
    return nullptr;
  if (constraint->m_world == this)
    return constraint;
  hkpEntity* a = constraint->getEntityA();
  hkpEntity* b = constraint->getEntityB();
  // Refused when the constraint is in another world, has no data, lacks a body, links a body to
  // itself, or uses a body outside this world.
  if (constraint->m_world || !constraint->getData() || !a || !b || a == b || a->getWorld() != this ||
      b->getWorld() != this) {
    Vision::Error.Warning(
        "Physics: a constraint needs data and two different bodies of its world; it is not added");
    return nullptr;
  }
  if (deferHoldingReference(*this, constraint, [this](hkpConstraintInstance* c) { addConstraint(c); }))
    return constraint;
  constraint->addReference();
  constraint->m_world = this;
  // The constraint data builds the Bullet constraint from the two Bullet bodies. The flag passed
  // to Bullet turns off collision between the linked bodies.
  constraint->m_constraint =
      constraint->getData()->createBulletConstraint(*a->getBulletBody(), *b->getBulletBody());
  m_bulletWorld->addConstraint(constraint->m_constraint.get(), true);
  m_constraints.push_back(constraint);
  return constraint;
}

bool hkpWorld::removeConstraint(hkpConstraintInstance* constraint) {
  if (!constraint || constraint->m_world != this)
    return false;
  if (deferHoldingReference(*this, constraint, [this](hkpConstraintInstance* c) { removeConstraint(c); }))
    return true;
  // The Bullet world lets go of the Bullet constraint before it is destroyed.
  m_bulletWorld->removeConstraint(constraint->m_constraint.get());
  constraint->m_constraint.reset();
  constraint->m_world = nullptr;
  std::erase(m_constraints, constraint);
  constraint->removeReference();
  return true;
}

// --- phantoms and queries ---

hkpPhantom* hkpWorld::addPhantom(hkpPhantom* phantom) {
  if (!phantom)
    return nullptr;
  if (phantom->m_world == this)
    return phantom;
  if (phantom->m_world) {
    Vision::Error.Warning("Physics: a phantom that is in another world cannot be added");
    return nullptr;
  }
  // Unlike bodies, phantoms are added and removed at once, even during a step.
  phantom->addReference();
  phantom->m_world = this;
  m_phantoms.push_back(phantom);
  phantom->addedToWorld();
  return phantom;
}

void hkpWorld::removePhantom(hkpPhantom* phantom) {
  if (!phantom || phantom->m_world != this)
    return;
  phantom->removedFromWorld();
  phantom->m_world = nullptr;
  std::erase(m_phantoms, phantom);
  phantom->removeReference();
}

// The phantom's filter information is read at query time. Only penetrating bodies count, and each
// is passed to the collector once however many points it has.
void hkpWorld::queryPenetrations(const hkpShapePhantom& phantom, hkpCdBodyPairCollector& collector) const {
  const hkUint32 info = phantom.getCollisionFilterInfo();
  std::vector<hkpRigidBody*> bodies;
  queryObject(
      *m_bulletWorld, phantom.getBulletObject(), 0.0f,
      [&](const btCollisionObject* other) { return m_overlapFilter->queryCollides(info, other); },
      [&](btManifoldPoint& cp, const btCollisionObject* other, bool) {
        if (cp.getDistance() < 0.0f)
          if (hkpRigidBody* body = bodyOf(other))
            addUnique(bodies, body);
      });
  for (hkpRigidBody* body : bodies)
    collector.addCdBodyPair(*phantom.getCollidable(), *body->getCollidable());
}

// Reports each point within the world's collision tolerance, not one per body. When Bullet lists
// the phantom as B, the normal is negated and the point on A is taken, so the point always lies on
// the body.
void hkpWorld::queryClosestPoints(const hkpShapePhantom& phantom, hkpCdPointCollector& collector) const {
  const hkUint32 info = phantom.getCollisionFilterInfo();
  const float tolerance = m_info.m_collisionTolerance;
  queryObject(
      *m_bulletWorld, phantom.getBulletObject(), tolerance,
      [&](const btCollisionObject* other) { return m_overlapFilter->queryCollides(info, other); },
      [&](btManifoldPoint& cp, const btCollisionObject* other, bool queryIsA) {
        hkpRigidBody* body = bodyOf(other);
        if (!body || cp.getDistance() > tolerance)
          return;
        // Normal from the body (B) towards the phantom (A), point on the body.
        hkpCdPoint point;
        const btVector3 normal = queryIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3& onBody = queryIsA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
        point.m_contact = hkContactPoint(fromBullet(onBody), unitNormal(normal), cp.getDistance());
        point.m_cdBodyA = phantom.getCollidable();
        point.m_cdBodyB = body->getCollidable();
        collector.addCdPoint(point);
      });
}

void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const {
  // The output is reset first, so an invalid ray or a miss leaves it reset.
  output.reset();
  if (!validRay(input))
    return;
  const btVector3 from = toBullet(input.m_from), to = toBullet(input.m_to);
  FilteredRay<btCollisionWorld::ClosestRayResultCallback> ray(from, to, *m_overlapFilter, input);
  m_bulletWorld->rayTest(from, to, ray);
  writeClosestHit(ray, output);
}

// The collector is not cleared. Bullet's hits come first and box hits follow, so hits arrive
// grouped that way, not sorted by fraction.
void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const {
  if (!validRay(input))
    return;
  const btVector3 from = toBullet(input.m_from), to = toBullet(input.m_to);
  FilteredRay<btCollisionWorld::AllHitsRayResultCallback> ray(from, to, *m_overlapFilter, input);
  m_bulletWorld->rayTest(from, to, ray);
  for (const btCollisionObject* box : ray.m_boxes) {
    btScalar fraction;
    btVector3 normal;
    if (rayBox(box, from, to, fraction, normal)) {
      ray.m_collisionObjects.push_back(box);
      ray.m_hitFractions.push_back(fraction);
      ray.m_hitNormalWorld.push_back(normal);
    }
  }
  for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
    hkpWorldRayCastOutput hit;
    hit.m_hitFraction = ray.m_hitFractions[i];
    hit.m_normal = unitNormal(ray.m_hitNormalWorld[i]);
    hit.m_rootCollidable = ownerOf(ray.m_collisionObjects[i])->getCollidable();
    collector.addRayHit(hit);
  }
}

// Tests the listed bodies one by one, without the broadphase, through the same filter and ignored
// body as castRay. Null bodies and bodies of other worlds are skipped. The closest-hit callback
// keeps the nearest hit across all of them.
void hkpWorld::castRayAgainst(const std::vector<hkpRigidBody*>& bodies, const hkpWorldRayCastInput& input,
                              hkpWorldRayCastOutput& output) const {
  output.reset();
  if (!validRay(input))
    return;
  const btVector3 from = toBullet(input.m_from), to = toBullet(input.m_to);
  FilteredRay<btCollisionWorld::ClosestRayResultCallback> ray(from, to, *m_overlapFilter, input);
  // The ray ends become identity-rotation transforms, which is what rayTestSingle expects.
  const btTransform fromTransform(btQuaternion::getIdentity(), from);
  const btTransform toTransform(btQuaternion::getIdentity(), to);
  for (hkpRigidBody* body : bodies) {
    if (!body || body->m_world != this)
      continue;
    btRigidBody* object = body->getBulletBody();
    if (!ray.accepts(object))
      continue;
    if (isBox(object))
      ray.m_boxes.push_back(object);
    else
      btCollisionWorld::rayTestSingle(fromTransform, toTransform, object, object->getCollisionShape(),
                                      object->getWorldTransform(), ray);
  }
  writeClosestHit(ray, output);
}

void hkpWorld::getBodiesInAabb(const hkVector4& min, const hkVector4& max, hkUint32 filterInfo,
                               std::vector<hkpRigidBody*>& bodiesOut) const {
  // The output is cleared first, so bounds that are not finite give an empty list.
  bodiesOut.clear();
  if (!min.isOk3() || !max.isOk3())
    return;
  Candidates candidates;
  m_bulletWorld->getBroadphase()->aabbTest(toBullet(min), toBullet(max), candidates);
  for (btCollisionObject* object : candidates.m_objects) {
    // Objects that pass the filter but have no rigid body, such as phantoms, are left out. Bodies
    // appear in the order the broadphase returns them.
    if (!m_overlapFilter->queryCollides(filterInfo, object))
      continue;
    if (hkpRigidBody* body = bodyOf(object))
      bodiesOut.push_back(body);
  }
}
