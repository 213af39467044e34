#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelTriggerShotInterfaceCaller;
class VisVariableList_cl;

// Turns a turret entity (a child of its carrier) towards the nearest
// player: about its vertical axis only, at a limited speed and within
// +-mShotAngleRange of its rest angle, or freely in every direction. Its
// front is its local -x axis. With a limited view range the unit's weapons
// hold fire while the player is out of sight.
class VantelWeaponTurret : public IVObjectComponent,
                           public VantelBaseComponent,
                           public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelWeaponTurret)
public:
  VantelWeaponTurret() = default;
  ~VantelWeaponTurret() override;

  static void VantelWeaponTurret_BuildVarList(VisVariableList_cl* vars);

  // Engine object.
  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One update towards the nearest player over dt seconds.
  void update(float dt);
  // The same towards a given target (the nearest player's position).
  void aimAt(const hkvVec3& target, float dt);

  bool isActive() const { return m_registered; }

  // Editor variables; a turret made in code starts with the editor's defaults.
  float mShotAngleRange = 90.0f; // degrees either side of the rest angle
  float mAnglePerSecond = 30.0f; // turning speed about the vertical axis
  float mViewRange = 30.0f;
  BOOL mFixedZPos = TRUE; // turn about the vertical axis only
  BOOL mCanShootInAllDirections = TRUE;
  BOOL mUseViewRange = FALSE;

private:
  void turnAboutVerticalAxis(const hkvVec3& toTarget, float dt);
  void aimFreely(const hkvVec3& target);
  void setOutOfView(bool outOfView);

  VantelBaseEntity* m_owner = nullptr;
  VantelTriggerShotInterfaceCaller* m_triggerCaller = nullptr;
  hkvVec3 m_playerPosition;
  hkvVec3 m_ownPosition;
  bool m_registered = false;
};
