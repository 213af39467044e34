#pragma once
#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkpCdBody.h"

class hkpWorldObject;
class hkpRigidBody;
class hkpPhantom;

// The collision side of a body or phantom: its shape, its owner, its collision
// filter information and its quality type.
class hkpCollidable : public hkpCdBody {
public:
  enum class OwnerType { RigidBody, Phantom };

  hkpCollidable(hkpWorldObject* owner, OwnerType type, const hkpShape* shape)
      : hkpCdBody(this, shape), m_owner(owner), m_ownerType(type) {}
  hkpCollidable(const hkpCollidable&) = delete;
  hkpCollidable& operator=(const hkpCollidable&) = delete;

  hkpWorldObject* getOwner() const { return m_owner; }
  OwnerType getOwnerType() const { return m_ownerType; }
  hkUint32 getCollisionFilterInfo() const;

  // The quality type is kept for the game; the layer does not act on it.
  // Every dynamic body collides continuously (hkpRigidBody): it cannot pass
  // through thin objects within one step, small and fast (QualityBullet) or
  // not.
  static constexpr int QualityBullet = 6;
  int getQualityType() const { return m_qualityType; }
  // Also on a body in a world.
  void setQualityType(int type);

private:
  hkpWorldObject* m_owner;
  OwnerType m_ownerType;
  int m_qualityType = -1;
};

// The rigid body a collidable belongs to; null for phantoms and null input.
hkpRigidBody* hkpGetRigidBody(const hkpCollidable* collidable);
// The phantom a collidable belongs to; null for bodies and null input.
hkpPhantom* hkpGetPhantom(const hkpCollidable* collidable);
