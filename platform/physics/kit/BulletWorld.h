#pragma once
// Bullet's dynamics world with the layer's hooks in its step (inside the
// layer only): contact reporting after collision detection, the layer's
// damping, speed limits and activation rules before integration, and the
// layer's continuous collision in place of Bullet's own (see hkpRigidBody):
// before the solver, a sphere inside each fast body is swept against the
// bodies that move (dynamic and keyframed ones) and what it meets gets a
// contact ahead (Bullet's way: the solver keeps the two apart as both
// move); in the integration the body's own shape, turning as it turns, is
// swept against fixed and keyframed bodies, which already stand where the
// step leaves them, and the body stops where it meets one, or where it
// would go deeper into a mesh's triangle that it touched as the step began.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class hkpWorld;

class BulletWorld : public btDiscreteDynamicsWorld {
public:
  BulletWorld(hkpWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
              btConstraintSolver* solver, btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_owner(owner) {}

  void performDiscreteCollisionDetection() override;

protected:
  void createPredictiveContacts(btScalar timeStep) override;
  void integrateTransforms(btScalar timeStep) override;

private:
  hkpWorld& m_owner;
};
