#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpAction.h"

class VisObject3D_cl;
class VisVariableList_cl;

// Drives a keyframed boss body and the keyframed bodies of its children with
// one velocity a step. Each child keeps the offset it had to the boss when it
// was added; a child that stops being keyframed or fixed (knocked off, made
// dynamic) is let go.
class HavokBossAction : public hkpAction {
public:
  // Switches the body to keyframed motion (activating it) and holds it.
  explicit HavokBossAction(hkpRigidBody* bossBody);
  ~HavokBossAction() override;

  void applyAction(const hkStepInfo& stepInfo) override;
  void getEntities(std::vector<hkpEntity*>& entitiesOut) override;
  void entityRemovedCallback(hkpEntity* entity) override;
  hkpAction* clone(const std::vector<hkpEntity*>& newEntities) const override;

  // Adds a child body (made keyframed, activated, held).
  void addChild(hkpRigidBody* child);

  hkpRigidBody* getBossBody() const { return m_boss; }
  int getNumChildren() const { return static_cast<int>(m_children.size()); }
  hkpRigidBody* getChild(int i) const { return m_children[std::size_t(i)].body; }
  const hkVector4& getChildOffset(int i) const { return m_children[std::size_t(i)].offset; }
  const hkVector4& getVelocity() const { return m_velocity; }
  void setVelocity(const hkVector4& velocity) { m_velocity = velocity; }

private:
  struct Child {
    hkpRigidBody* body = nullptr;
    hkVector4 offset;
  };
  // Lets child `i` go: the world forgets it, its reference is released and
  // the last entry takes its place.
  void removeChild(std::size_t i);

  hkpRigidBody* m_boss = nullptr;
  std::vector<Child> m_children;
  hkVector4 m_velocity;
};

// Moves a boss ahead of the nearest player along the track's y direction: it
// holds mTargetDistanceY in front of the player, accelerating and braking
// within limits and stopping dead when it is more than mStoppingDistanceY
// ahead. Its children's rigid bodies go along.
class VantelBoss : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelBoss)
public:
  VantelBoss() = default;
  ~VantelBoss() override;

  static void VantelBoss_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One speed update for a step of dt seconds with the boss `lead` metres
  // ahead of the nearest player along y.
  void updateSpeed(float lead, float dt);

  HavokBossAction* getAction() const { return m_action; }
  float getCurrentSpeed() const { return m_currentSpeed; }
  void setCurrentSpeed(float speed) { m_currentSpeed = speed; }

  // Editor variables.
  float mTargetDistanceY = 20.0f;
  float mStoppingDistanceY = 40.0f;
  float mMinSpeed = 8.333334f;
  float mMaxSpeed = 30.555557f;
  float mAcceleration = 20.0f;
  float mDeceleration = 10.0f;
  float mDistanceForMaxImpulse = 20.0f;

private:
  void addChildBodies(VisObject3D_cl* object);
  void releaseAction();

  VantelBaseEntity* m_owner = nullptr;
  HavokBossAction* m_action = nullptr;
  float m_currentSpeed = 8.0f;
  bool m_registered = false;
  bool m_childrenGathered = false;
};
