#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

class VisObject3D_cl;
class VisVariableList_cl;

// A fixed camera placed in the level: once activated, the main camera takes
// its owner's pose. It can also blend the field of view over time.
class VantelCamera : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelCamera)
public:
  VantelCamera();
  ~VantelCamera() override;

  static void VantelCamera_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  // Makes this the camera manager's fixed camera.
  void activate();
  // Activates the camera and blends the field of view to `fov` degrees over
  // `time` seconds (0: at once); easing 1 smoothstep, 2 quintic ease-out,
  // otherwise linear.
  void blendToFOV(float fov, float time, int easing);
  bool isBlendingFOV() const { return m_blending; }

  // The owner as a 3D object (null without one).
  VisObject3D_cl* getOwnerObject() const;

  // The FOV blend step (Vantel::VantelCallback5); editor mode changes.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void stepFOV(float dt);

  BOOL mAutoActivate = FALSE;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelFactorBlenderOverTime m_blender;
  bool m_blending = false;
  int m_easing = 0;
  float m_targetFOV = 0.0f;
  float m_startFOV = 0.0f;
  float m_span = 0.0f;
  bool m_up = true;
};
