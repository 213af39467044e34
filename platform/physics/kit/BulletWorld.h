#pragma once
// Bullet's dynamics world with the layer's hooks in its step (inside the
// layer only): contact reporting after collision detection, and the layer's
// damping, speed limits and activation rules before integration.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class hkpWorld;

class BulletWorld : public btDiscreteDynamicsWorld {
public:
  BulletWorld(hkpWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
              btConstraintSolver* solver, btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_owner(owner) {}

  void performDiscreteCollisionDetection() override;

protected:
  void integrateTransforms(btScalar timeStep) override;

private:
  hkpWorld& m_owner;
};
