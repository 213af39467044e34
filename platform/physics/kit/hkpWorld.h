#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "physics/kit/hkReferencedObject.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpGroupFilter.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorldCinfo.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class BulletOverlapFilter;
class BulletWorld;
class hkpAction;
class hkpCdBodyPairCollector;
class hkpCdPointCollector;
class hkpConstraintInstance;
class hkpRayHitCollector;
class hkpPhantom;
class hkpShapePhantom;
struct hkpWorldRayCastInput;
struct hkpWorldRayCastOutput;

// The simulation: bodies, phantoms, actions and constraints in one Bullet
// world, z up, stepped synchronously on the calling thread.
//
// A step (stepDeltaTime) does, in this order: the actions; keyframed bodies
// move by their velocity; collision detection, after which contact listeners
// hear about new contact points; the solver; the layer's damping and speed
// limits; integration; the trigger volumes' events; the world time advances.
//
// Adding or removing anything while a step runs (from a listener, an action or
// a trigger event) is done once the step has ended.
//
// Marks: markForRead/markForWrite take the world for the calling thread and
// may be nested on it (read inside write, write inside write, ...); another
// thread waits until every mark of the holder is undone. The step takes the
// world too. An unmark without a mark of the calling thread is reported and
// ignored.
class hkpWorld : public hkReferencedObject {
public:
  explicit hkpWorld(const hkpWorldCinfo& info);
  ~hkpWorld() override;

  void markForRead() const;
  void unmarkForRead() const;
  void markForWrite();
  void unmarkForWrite();

  // One step of deltaTime seconds (values of 0 or below do nothing).
  void stepDeltaTime(float deltaTime);
  // Sum of the steps taken.
  float getCurrentTime() const { return static_cast<float>(m_currentTime); }
  const hkVector4& getGravity() const { return m_info.m_gravity; }
  const hkpWorldCinfo& getCinfo() const { return m_info; }

  // The world adds a reference to what it takes and removes it on removal.
  // An object already in another world is refused (null / false).
  hkpRigidBody* addEntity(hkpRigidBody* body);
  bool removeEntity(hkpRigidBody* body);
  int getNumEntities() const { return static_cast<int>(m_entities.size()); }

  hkpAction* addAction(hkpAction* action);
  void removeAction(hkpAction* action);
  // For actions whose set of bodies changes while they are in the world.
  void attachActionToEntity(hkpAction* action, hkpEntity* entity);
  void detachActionFromEntity(hkpAction* action, hkpEntity* entity);

  // Both bodies must be in this world. Constrained bodies do not collide with
  // each other.
  hkpConstraintInstance* addConstraint(hkpConstraintInstance* constraint);
  bool removeConstraint(hkpConstraintInstance* constraint);

  hkpPhantom* addPhantom(hkpPhantom* phantom);
  void removePhantom(hkpPhantom* phantom);
  int getNumPhantoms() const { return static_cast<int>(m_phantoms.size()); }

  // Replaces the collision filter and checks every pair against it again.
  void setCollisionFilter(const hkpGroupFilter& filter);
  const hkpGroupFilter& getCollisionFilter() const { return m_filter; }

  // The nearest hit along the ray (output.hasHit() false when none).
  void castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const;
  // Every hit along the ray.
  void castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const;
  // The nearest hit along the ray among the given bodies of this world only.
  void castRayAgainst(const std::vector<hkpRigidBody*>& bodies, const hkpWorldRayCastInput& input,
                      hkpWorldRayCastOutput& output) const;
  // The bodies whose bounds overlap the box and that the collision filter
  // lets collide with filterInfo (in a repeatable order).
  void getBodiesInAabb(const hkVector4& min, const hkVector4& max, hkUint32 filterInfo,
                       std::vector<hkpRigidBody*>& bodiesOut) const;

  // Inside the layer.
  BulletWorld* getBulletWorld() const { return m_bulletWorld.get(); }
  void updateCollisionFilterOnWorldObject(hkpWorldObject* object);
  void updateBulletAabb(hkpRigidBody* body);
  void detachBulletBody(hkpRigidBody* body);
  void attachBulletBody(hkpRigidBody* body);
  void triggerVolumeChanged(hkpRigidBody* body);
  void queryPenetrations(const hkpShapePhantom& phantom, hkpCdBodyPairCollector& collector) const;
  void queryClosestPoints(const hkpShapePhantom& phantom, hkpCdPointCollector& collector) const;
  void afterCollisionDetection();
  // While a step runs: keeps the operation for the end of the step (true).
  bool deferWhileStepping(std::function<void()> operation);

private:
  void mark() const;
  void unmark(const char* kind) const;
  void runDeferred();
  void reportContacts();
  // Overlaps of the trigger volumes as a step starts, and their events after it.
  void updateTriggers(bool afterStep);

  hkpWorldCinfo m_info;
  hkpGroupFilter m_filter;
  double m_currentTime = 0.0;
  bool m_stepping = false;

  mutable std::recursive_mutex m_markMutex;
  mutable int m_markDepth = 0;

  std::unique_ptr<btCollisionConfiguration> m_configuration;
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;
  std::unique_ptr<btBroadphaseInterface> m_broadphase;
  std::unique_ptr<btConstraintSolver> m_solver;
  std::unique_ptr<BulletOverlapFilter> m_overlapFilter;
  std::unique_ptr<BulletWorld> m_bulletWorld;

  std::vector<hkpRigidBody*> m_entities;
  std::vector<hkpAction*> m_actions;
  std::vector<hkpConstraintInstance*> m_constraints;
  std::vector<hkpPhantom*> m_phantoms;
  std::vector<hkpRigidBody*> m_triggerBodies;
  std::vector<std::function<void()>> m_deferred;
};
