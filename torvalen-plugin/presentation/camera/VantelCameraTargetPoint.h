#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/math/hkvVec3.h"

class VantelFollowTargetCamera;

// A point the follow-target camera keeps in view. Creating one registers it
// at the end of the camera manager's follow-target list; when the last
// reference goes it leaves that list again.
class VantelCameraTargetPoint : public VRefCounter {
public:
  VantelCameraTargetPoint();
  ~VantelCameraTargetPoint() override;
  VantelCameraTargetPoint(const VantelCameraTargetPoint&) = delete;
  VantelCameraTargetPoint& operator=(const VantelCameraTargetPoint&) = delete;

  float x = 0.0f, y = 0.0f, z = 0.0f;

  hkvVec3 getPosition() const { return hkvVec3(x, y, z); }
  void setPosition(const hkvVec3& p) {
    x = p.x;
    y = p.y;
    z = p.z;
  }

private:
  VantelFollowTargetCamera* m_camera = nullptr;
};
