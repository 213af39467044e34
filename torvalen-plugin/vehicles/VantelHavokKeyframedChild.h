#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "physics/kit/hkTransform.h"
#include "physics/kit/hkpBinaryAction.h"

class hkpConstraintInstance;
class VisVariableList_cl;

// Carries a child body along with its parent body: every physics step the
// child (entity B, made keyframed) takes the parent's (entity A) transform
// times the relative transform it had at creation, and the parent's linear
// velocity.
class HavokKeyframedChildAction : public hkpBinaryAction {
public:
  HavokKeyframedChildAction(hkpEntity* parent, hkpEntity* child, const hkTransform& relative);

  void applyAction(const hkStepInfo& stepInfo) override;
  // Refused: the action belongs to its two bodies.
  hkpAction* clone(const std::vector<hkpEntity*>& newEntities) const override;

  const hkTransform& getRelativeTransform() const { return m_relative; }

private:
  hkTransform m_relative; // the child's pose in the parent body's frame
};

// Binds the rigid body of its entity to the rigid body of the entity's parent
// in the scene graph: as a keyframed body carried along by an action, or
// through a fixed constraint (dearer, but collisions with the child then act
// on the parent too).
class VantelHavokKeyframedChild : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelHavokKeyframedChild)
public:
  VantelHavokKeyframedChild() = default;
  ~VantelHavokKeyframedChild() override;

  static void VantelHavokKeyframedChild_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  HavokKeyframedChildAction* getAction() const { return m_action; }
  hkpConstraintInstance* getConstraint() const { return m_constraint; }

  BOOL mConstraintBased = FALSE;

private:
  void unbind();

  VantelBaseEntity* m_owner = nullptr;
  HavokKeyframedChildAction* m_action = nullptr;
  hkpConstraintInstance* m_constraint = nullptr;
};
