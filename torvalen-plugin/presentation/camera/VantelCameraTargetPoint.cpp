#include "presentation/camera/VantelCameraTargetPoint.h"

#include "presentation/camera/VantelCameraManager.h"

VantelCameraTargetPoint::VantelCameraTargetPoint() {
  if (VantelCameraManager::sGlobalManager) {
    m_camera = &VantelCameraManager::sGlobalManager->getFollowTargetCamera();
    m_camera->addTargetPoint(this);
  }
}

VantelCameraTargetPoint::~VantelCameraTargetPoint() {
  // The manager may have gone first (plug-in de-init); its camera then holds
  // no list to leave.
  if (m_camera && VantelCameraManager::sGlobalManager &&
      &VantelCameraManager::sGlobalManager->getFollowTargetCamera() == m_camera)
    m_camera->removeTargetPoint(this);
}
