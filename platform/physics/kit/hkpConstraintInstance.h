#pragma once
#include <memory>

#include "physics/kit/hkReferencedObject.h"
#include "physics/kit/hkpRigidBody.h"

class hkpConstraintData;
class hkpWorld;
class btTypedConstraint;

// A constraint between two bodies. It holds references to its bodies and its
// data; a world holds one to the instance. Removing either body from the world
// removes the constraint from it too.
class hkpConstraintInstance : public hkReferencedObject {
public:
  hkpConstraintInstance(hkpEntity* entityA, hkpEntity* entityB, hkpConstraintData* data);
  ~hkpConstraintInstance() override;

  hkpEntity* getEntityA() const { return m_entityA; }
  hkpEntity* getEntityB() const { return m_entityB; }
  hkpConstraintData* getData() const { return m_data; }
  hkpWorld* getWorld() const { return m_world; }

private:
  friend class hkpWorld;
  hkpEntity* m_entityA;
  hkpEntity* m_entityB;
  hkpConstraintData* m_data;
  hkpWorld* m_world = nullptr;
  std::unique_ptr<btTypedConstraint> m_constraint;
};
