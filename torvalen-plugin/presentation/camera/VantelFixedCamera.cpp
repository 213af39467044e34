/*
 * The pointer is stored first, even when it is null or there is no manager. The manager calls run
 * only when both exist.
 */
#include "presentation/camera/VantelFixedCamera.h"

#include "presentation/camera/VantelCameraManager.h"

void VantelFixedCamera::setCurrentCamera(VantelCamera* camera) {
  m_camera = camera;
  VantelCameraManager* manager = VantelCameraManager::sGlobalManager;
  if (!camera || !manager)
    return;
  manager->createCameraParent();
  manager->attachMainCamera();
  manager->setCurrentCameraType(CameraType::Fixed);
}
