#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "presentation/camera/VantelCameraZone.h"

class VantelCameraTargetPoint;
class VisBaseEntity_cl;

// Keeps every registered target point in view: it looks at a centre of the
// targets from a direction, distance and height blended from the camera
// zones that reach the centre, with fixed defaults where none does. The
// pose comes from two rig entities: a pivot at the aim point turned along
// the view direction, and the camera entity attached behind it.
class VantelFollowTargetCamera {
public:
  // Where no zone reaches.
  static constexpr float kDefaultDistance = 30.0f;
  static constexpr float kDefaultLookAhead = 5.0f;

  void createRigEntities();
  // Forgets the rig entities and empties both lists.
  void reset();
  // Frees both lists' storage.
  void clear();

  void addTargetPoint(VantelCameraTargetPoint* point);
  void removeTargetPoint(VantelCameraTargetPoint* point);
  void addZone(const VantelCameraZone& zone);

  // The camera pose for this frame; moves the rig entities.
  void getPositionAndRotation(hkvVec3& position, hkvMat3& rotation);

  // The centre of the target points (the first point, then each further
  // point halfway in), the origin without points.
  hkvVec3 getTargetCentre() const;

  const std::vector<VantelCameraZone>& getZones() const { return m_zones; }
  const std::vector<VantelCameraTargetPoint*>& getTargetPoints() const { return m_targets; }
  VisBaseEntity_cl* getCameraEntity() const { return m_camera; }
  VisBaseEntity_cl* getPivotEntity() const { return m_pivot; }

private:
  std::vector<VantelCameraZone> m_zones;
  std::vector<VantelCameraTargetPoint*> m_targets; // not owned
  VSmartPtr<VisBaseEntity_cl> m_camera;
  VSmartPtr<VisBaseEntity_cl> m_pivot;
};
