#pragma once
#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkReferencedObject.h"
#include "physics/kit/hkpCollidable.h"

class hkpWorld;
class hkpShape;
class btCollisionObject;

// Base of everything that can be added to a world (rigid bodies and
// phantoms): a collidable with a shape, user data and a collision filter
// information. The object holds a reference to its shape.
class hkpWorldObject : public hkReferencedObject {
public:
  ~hkpWorldObject() override;

  hkpWorld* getWorld() const { return m_world; }

  hkUlong getUserData() const { return m_userData; }
  void setUserData(hkUlong data) { m_userData = data; }

  const hkpCollidable* getCollidable() const { return &m_collidable; }
  hkpCollidable* getCollidableRw() { return &m_collidable; }
  const hkpShape* getShape() const { return m_collidable.getShape(); }

  // Layout (group << 16) | (dontCollideWith << 10) | (subSystemId << 5) | layer
  // (see hkpGroupFilter). A new value applies at once, also in a world.
  hkUint32 getCollisionFilterInfo() const { return m_filterInfo; }
  void setCollisionFilterInfo(hkUint32 info);

  // Inside the layer.
  btCollisionObject* getBulletObject() const { return m_bulletObject; }

protected:
  hkpWorldObject(const hkpShape* shape, hkpCollidable::OwnerType type, hkUint32 filterInfo);
  // Derived classes create the Bullet object and hand it over here.
  void setBulletObject(btCollisionObject* object);

private:
  friend class hkpWorld;

  hkpCollidable m_collidable;
  hkpWorld* m_world = nullptr;
  hkUlong m_userData = 0;
  hkUint32 m_filterInfo;
  btCollisionObject* m_bulletObject = nullptr;
};
