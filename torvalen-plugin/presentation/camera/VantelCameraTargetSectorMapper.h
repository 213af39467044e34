#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/camera/VantelCameraTargetPoint.h"

class VantelBoostProperty;
class VisVariableList_cl;

// A camera target that follows its owner along the track rather than
// exactly: it stays near the middle of the road (within mMaxLeftRightOffset
// of it), keeps the owner's lead over the players in damped steps and
// smooths what the sector map gives. While the buggy boosts, it falls back
// (front-back and follow speeds drop towards 0.3) so the view opens up.
class VantelCameraTargetSectorMapper : public IVObjectComponent,
                                       public VantelBaseComponent,
                                       public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelCameraTargetSectorMapper)
public:
  // Track-length units per front-back unit.
  static constexpr float kFrontBackUnit = 50.0f;

  VantelCameraTargetSectorMapper() = default;
  ~VantelCameraTargetSectorMapper() override;

  static void VantelCameraTargetSectorMapper_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_boost = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One target step of `dt` seconds.
  void step(float dt);

  VantelCameraTargetPoint* getTargetPoint() const { return m_point; }
  float getLateral() const { return m_lateral; }
  float getFrontBack() const { return m_frontBack; }
  float getBoostFactor() const { return m_boostFactor; }

  float mMaxLeftRightOffset = 0.2f;
  float mLeftRightDamping = 4.0f;
  float mFrontBackDamping = 50.0f;
  float mAbsolutePositionDamping = 15.0f;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelBoostProperty* m_boost = nullptr;
  VSmartPtr<VantelCameraTargetPoint> m_point;
  bool m_registered = false;
  float m_lateral = 0.5f;
  float m_frontBack = 0.0f;
  float m_boostFactor = 1.0f;
  hkvVec3 m_smoothed = hkvVec3(0.0f, 0.0f, 0.0f);
};
