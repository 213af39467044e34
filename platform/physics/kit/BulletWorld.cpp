#include "physics/kit/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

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
// only running into something counts.
class SweepResult : public btCollisionWorld::ClosestConvexResultCallback {
public:
  enum class Against { Moving, Placed };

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
    if (hit.m_hitNormalLocal.dot(pointMove) >= -m_allowance)
      return 1;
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
      if (result.hasHit() && result.m_closestHitFraction < 1) {
        // Stopped where it meets what it ran into; its contact there takes
        // over in the next step.
        body->setHitFraction(result.m_closestHitFraction);
        body->predictIntegratedTransform(timeStep * result.m_closestHitFraction, predicted);
      }
    }
    body->proceedToTransform(predicted);
  }
}
