#include "physics/kit/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <vector>

#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpWorld.h"

namespace {

hkpRigidBody* kitBodyOf(const btRigidBody* body) {
  return static_cast<hkpRigidBody*>(static_cast<hkpWorldObject*>(body->getUserPointer()));
}

// Whether a step moves the body far enough to be swept: any point of it
// further than the body's sweep threshold (see hkpRigidBody).
bool movesFar(const btRigidBody& body, const hkpRigidBody& owner, const btTransform& to, btScalar timeStep) {
  if (!(owner.getSweepThreshold() > 0))
    return false;
  const btScalar travel = (to.getOrigin() - body.getWorldTransform().getOrigin()).length() +
                          body.getAngularVelocity().length() * timeStep * owner.getSweepReach();
  return travel > owner.getSweepThreshold();
}

// The first thing that a shape moved with a body meets on its way through a
// step, among what the body collides with: the bodies that move (dynamic and
// keyframed ones), or those that the step does not move any more (fixed and
// keyframed ones). A hit where the body's point of contact moves along the
// surface, away from it or into it by less than `allowance` is passed over:
// only running into something counts. A sweep that starts in contact with a
// triangle reports its hit there, where the body touches as the step
// begins: such a triangle, passed over, is kept in `touched`, since another
// part of the body (the far end of a chassis that tips over the end it
// lies on) may still run into it later in the step.
class SweepResult : public btCollisionWorld::ClosestConvexResultCallback {
public:
  enum class Against { Moving, Placed };
  struct Touched {
    const btCollisionObject* object;
    int triangle;
  };
  std::vector<Touched> touched;

  SweepResult(btRigidBody& body, const btTransform& to, btCollisionWorld& world, Against against,
              const btVector3& turn, btScalar allowance)
      : ClosestConvexResultCallback(body.getWorldTransform().getOrigin(), to.getOrigin()), m_body(body),
        m_world(world), m_against(against), m_move(to.getOrigin() - body.getWorldTransform().getOrigin()),
        m_turn(turn), m_allowance(allowance) {
    m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const bool wanted =
        m_against == Against::Moving ? !other->isStaticObject() : other->isStaticOrKinematicObject();
    if (other == &m_body || !wanted || !ClosestConvexResultCallback::needsCollision(proxy))
      return false;
    if (!m_world.getPairCache()->needsBroadphaseCollision(proxy, m_body.getBroadphaseHandle()))
      return false;
    btDispatcher* dispatcher = m_world.getDispatcher();
    return dispatcher->needsCollision(&m_body, other) && dispatcher->needsResponse(&m_body, other);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override {
    // Sweeps report their hits in world space. On a mesh's seam the hit
    // takes the normal its contact would have.
    if (hit.m_localShapeInfo)
      hit.m_hitNormalLocal = hkpTriangleMeshShape::weldedHitNormal(*hit.m_hitCollisionObject,
                                                                   hit.m_localShapeInfo->m_triangleIndex,
                                                                   hit.m_hitPointLocal, hit.m_hitNormalLocal);
    const btVector3 pointMove =
        m_move + m_turn.cross(hit.m_hitPointLocal - m_body.getWorldTransform().getOrigin());
    if (hit.m_hitNormalLocal.dot(pointMove) >= -m_allowance) {
      if (hit.m_hitFraction <= 0 && hit.m_localShapeInfo)
        touched.push_back({hit.m_hitCollisionObject, hit.m_localShapeInfo->m_triangleIndex});
      return 1;
    }
    return ClosestConvexResultCallback::addSingleResult(hit, normalInWorldSpace);
  }

private:
  btRigidBody& m_body;
  btCollisionWorld& m_world;
  Against m_against;
  btVector3 m_move;
  btVector3 m_turn;
  btScalar m_allowance;
};

// How far a convex shape placed at `at` lies from a triangle (world space);
// negative where they overlap, by how deep.
btScalar distanceTo(const btConvexShape& shape, const btTransform& at, const btVector3 (&corners)[3]) {
  btTriangleShape triangle(corners[0], corners[1], corners[2]);
  triangle.setMargin(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver penetration;
  btGjkPairDetector detector(&shape, &triangle, &simplex, &penetration);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = at;
  input.m_transformB.setIdentity();
  btPointCollector result;
  detector.getClosestPoints(input, result, nullptr);
  return result.m_hasResult ? result.m_distance : BT_LARGE_FLOAT;
}

// The part of the step, up to `fraction`, that the body moves before it
// goes deeper than `allowance` into a triangle it touched as the step
// began (to within a thousandth of the step).
btScalar beforeSinkingIn(btRigidBody& body, btScalar timeStep, btScalar fraction,
                         const std::vector<SweepResult::Touched>& touched, btScalar allowance) {
  constexpr int Halvings = 10;
  const auto& shape = static_cast<const btConvexShape&>(*body.getCollisionShape());
  btTransform at;
  for (const SweepResult::Touched& t : touched) {
    btVector3 corners[3];
    if (!hkpTriangleMeshShape::worldTriangle(*t.object, t.triangle, corners))
      continue;
    const btScalar deepest = distanceTo(shape, body.getWorldTransform(), corners) - allowance;
    body.predictIntegratedTransform(timeStep * fraction, at);
    if (distanceTo(shape, at, corners) >= deepest)
      continue;
    btScalar clear = 0, deep = fraction;
    for (int k = 0; k < Halvings; ++k) {
      const btScalar middle = 0.5f * (clear + deep);
      body.predictIntegratedTransform(timeStep * middle, at);
      (distanceTo(shape, at, corners) >= deepest ? clear : deep) = middle;
    }
    fraction = clear;
  }
  return fraction;
}

} // namespace

void BulletWorld::performDiscreteCollisionDetection() {
  btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
  m_owner.afterCollisionDetection();
}

void BulletWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    const hkpRigidBody* owner = kitBodyOf(body);
    if (!body->isActive() || body->isStaticOrKinematicObject())
      continue;
    body->predictIntegratedTransform(timeStep, predicted);
    if (!movesFar(*body, *owner, predicted, timeStep))
      continue;
    // A sphere inside the body, swept without turning, as Bullet makes its
    // own contacts ahead.
    predicted.setBasis(body->getWorldTransform().getBasis());
    SweepResult result(*body, predicted, *this, SweepResult::Against::Moving, btVector3(0, 0, 0),
                       getDispatchInfo().m_allowedCcdPenetration);
    const btSphereShape sphere(owner->getSweepSphereRadius());
    convexSweepTest(&sphere, body->getWorldTransform(), predicted, result);
    if (!result.hasHit() || !(result.m_closestHitFraction < 1))
      continue;
    const btCollisionObject* other = result.m_hitCollisionObject;
    const btVector3 move =
        (predicted.getOrigin() - body->getWorldTransform().getOrigin()) * result.m_closestHitFraction;
    const btVector3 onOther = body->getWorldTransform().getOrigin() + move;
    btPersistentManifold* manifold = m_dispatcher1->getNewManifold(body, other);
    m_predictiveManifolds.push_back(manifold);
    const btManifoldPoint ahead(btVector3(0, 0, 0), other->getWorldTransform().invXform(onOther),
                                result.m_hitNormalWorld, move.dot(-result.m_hitNormalWorld));
    btManifoldPoint& point = manifold->getContactPoint(manifold->addManifoldPoint(ahead, true));
    point.m_combinedRestitution = 0;
    point.m_combinedFriction = gCalculateCombinedFrictionCallback(body, other);
    point.m_positionWorldOnA = body->getWorldTransform().getOrigin();
    point.m_positionWorldOnB = onOther;
  }
}

void BulletWorld::integrateTransforms(btScalar timeStep) {
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    hkpRigidBody* owner = kitBodyOf(body);
    owner->applyStepLimits(timeStep);
    body->setHitFraction(1);
    if (!body->isActive() || body->isStaticOrKinematicObject())
      continue;
    body->predictIntegratedTransform(timeStep, predicted);
    if (movesFar(*body, *owner, predicted, timeStep)) {
      // The body's own shape, turning as it turns, against what stands where
      // the step leaves it. A turn that moves no point of the body as far as
      // the sweep's allowance is left out of the sweep, which then closes in
      // by longer steps.
      btTransform to = predicted;
      const btVector3 turn = body->getAngularVelocity() * timeStep;
      if (turn.length() * owner->getSweepReach() < owner->getSweepPenetration())
        to.setBasis(body->getWorldTransform().getBasis());
      SweepResult result(*body, to, *this, SweepResult::Against::Placed, turn, owner->getSweepPenetration());
      convexSweepTest(static_cast<const btConvexShape*>(body->getCollisionShape()), body->getWorldTransform(),
                      to, result, owner->getSweepPenetration());
      const btScalar fraction =
          beforeSinkingIn(*body, timeStep, result.hasHit() ? result.m_closestHitFraction : btScalar(1),
                          result.touched, owner->getSweepPenetration());
      if (fraction < 1) {
        // Stopped where it meets what it ran into; its contact there takes
        // over in the next step.
        body->setHitFraction(fraction);
        body->predictIntegratedTransform(timeStep * fraction, predicted);
      }
    }
    body->proceedToTransform(predicted);
  }
}
