// The scripted camera move of the gameplay services.
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelServices.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraManager.h"

namespace Vantel {

// Starts an interpolation flight from the camera's current pose towards `target` at `speed`. It
// does nothing without a camera manager or a start object.
void interpolateCameraTo(VisTypedEngineObject_cl* target, float speed) {
  VantelCameraManager* manager = VantelCameraManager::sGlobalManager;
  if (!manager)
    return;
  VisObject3D_cl* start = nullptr;
  if (manager->getCurrentCameraType() == CameraType::Fixed) {
    VantelCamera* fixed = manager->getFixedCamera().getCurrentCamera();
    start = fixed ? fixed->getOwnerObject() : nullptr;
  } else {
    start = manager->getCurrentCameraParent();
  }
  if (!start)
    return;
  // The start pose is copied before createCameraParent runs, because that call may replace a
  // parent that is being removed.
  const hkvMat4 from = start->GetWorldMatrix();
  manager->createCameraParent();
  manager->attachMainCamera();
  manager->setCurrentCameraType(CameraType::Interpolation);
  // A target that is not a 3D object reaches the interpolation camera as null.
  auto* object = target && target->IsOfType(VisObject3D_cl::GetClassTypeId())
                     ? static_cast<VisObject3D_cl*>(target)
                     : nullptr;
  manager->getInterpolationCamera().interpolateFromToObject(from, object, speed);
}

} // namespace Vantel
