/*
 * Declares the plain camera-target component. SetOwner passes m_owner to
 * VantelBaseComponent::changeOwner before the engine base class sees the owner. The target point
 * is held by a counted reference, so it leaves the camera's list once it is released. The
 * component takes no part in compounds and has no editable variables.
 */
#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/camera/VantelCameraTargetPoint.h"

class VisVariableList_cl;

// Makes its entity a point the follow-target camera keeps in view: the
// target point follows the owner every frame (Vantel::VantelCallback4).
class VantelCameraTarget : public IVObjectComponent,
                           public VantelBaseComponent,
                           public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelCameraTarget)
public:
  VantelCameraTarget() = default;
  ~VantelCameraTarget() override;

  static void VantelCameraTarget_BuildVarList(VisVariableList_cl*) {}

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VantelCameraTargetPoint* getTargetPoint() const { return m_point; }

private:
  VantelBaseEntity* m_owner = nullptr;
  // Null outside onStart..onStop, so getTargetPoint returns null then.
  VSmartPtr<VantelCameraTargetPoint> m_point;
  bool m_registered = false;
};
