#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

class VantelHavokRigidBody;
class VantelOnDieInterfaceCaller;
class VantelPlayerProperty;
class VisVariableList_cl;

// The camera ride over a destroyed buggy. The component sits on a child
// entity placed to one side of the buggy; on the buggy's death only the one
// on the track's inner side plays: after mWaitUntilDeathCam seconds and
// once the wreck has come to rest it leaves the buggy, looks at the wreck,
// becomes the fixed camera and glides mMaxDistance of the way towards it
// in mTime seconds; mTimeUntilMenu seconds later the death menu's state is
// set. A wreck that does not come to rest within 3 s, or that cannot be
// seen from the camera, goes to the menu without a ride.
class VantelDeathCam : public IVObjectComponent,
                       public VantelBaseComponent,
                       public VantelOnDieInterface,
                       public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelDeathCam)
public:
  enum Side : std::int32_t { Left = 0, Right = 1 };
  static constexpr float kFallbackTime = 3.0f;

  VantelDeathCam() = default;
  ~VantelDeathCam() override;

  static void VantelDeathCam_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One frame of the ride, `dt` seconds of the engine timer.
  void step(float dt);

  void setCloseUpEnabled(bool enabled) { m_closeUp = enabled; }
  bool isCloseUpEnabled() const { return m_closeUp; }
  bool isPlaying() const { return m_playing; }
  bool hasDetached() const { return m_detached; }
  VantelCamera* getCamera() const { return m_camera; }

  std::int32_t mSide = Left;
  float mMaxDistance = 0.5f;
  float mTime = 3.0f;
  float mTimeUntilMenu = 3.0f;
  float mWaitUntilDeathCam = 2.0f;

private:
  void finish();

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokRigidBody* m_rigidBody = nullptr;
  VantelPlayerProperty* m_player = nullptr;
  VantelOnDieInterfaceCaller* m_onDieCaller = nullptr;
  VantelFactorBlenderOverTime m_ride;
  VSmartPtr<VantelCamera> m_camera;
  hkvVec3 m_start = hkvVec3(0.0f, 0.0f, 0.0f);
  hkvVec3 m_rideVector = hkvVec3(0.0f, 0.0f, 0.0f);
  bool m_playing = false;
  bool m_closeUp = true;
  bool m_detached = false;
  bool m_registered = false;
  float m_fallback = kFallbackTime;
};
