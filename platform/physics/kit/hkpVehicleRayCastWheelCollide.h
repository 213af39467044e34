#pragma once
#include <vector>

#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkVector4.h"

class hkpAabbPhantom;
class hkpRigidBody;
class hkpWorld;

// Finds the ground under the wheels with one ray per wheel. While the vehicle
// is in a world the collide keeps an AABB phantom there around the region
// the wheels can reach; every step it collects the bodies in that region
// once and casts the wheels' rays against those only. Rays never hit the
// vehicle's own chassis nor trigger volumes, and follow the collision filter
// with m_wheelCollisionFilterInfo (usually the chassis's own).
class hkpVehicleRayCastWheelCollide {
public:
  struct Hit {
    bool m_hit = false;
    float m_hitFraction = 1.0f; // along the ray
    hkVector4 m_position;
    hkVector4 m_normal;
    hkpRigidBody* m_body = nullptr;
  };

  hkpVehicleRayCastWheelCollide();
  ~hkpVehicleRayCastWheelCollide();
  hkpVehicleRayCastWheelCollide(const hkpVehicleRayCastWheelCollide&) = delete;
  hkpVehicleRayCastWheelCollide& operator=(const hkpVehicleRayCastWheelCollide&) = delete;

  hkUint32 m_wheelCollisionFilterInfo = 0;

  // Puts the phantom into the world (nothing when it is there already; it
  // leaves another world first).
  void addToWorld(hkpWorld* world);
  void removeFromWorld();
  hkpWorld* getWorld() const;
  hkpAabbPhantom* getPhantom() const { return m_phantom; }

  // The region of this step's rays; collects the bodies in it, leaving out
  // the chassis and trigger volumes.
  void collectBodies(const hkVector4& min, const hkVector4& max, const hkpRigidBody* chassis);
  // The nearest hit between the two points among the collected bodies.
  void castRay(const hkVector4& from, const hkVector4& to, Hit& hit) const;
  // Forgets the collected bodies (at the end of the step that collected them:
  // bodies may leave the world before the next one).
  void releaseBodies() { m_bodies.clear(); }

private:
  hkpAabbPhantom* m_phantom;
  std::vector<hkpRigidBody*> m_bodies;
};
