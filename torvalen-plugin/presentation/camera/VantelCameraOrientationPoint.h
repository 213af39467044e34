#pragma once
#include "engine/world/VisBaseEntity_cl.h"

class VisVariableList_cl;

// A zone placed in the level that sets the follow-target camera's view:
// within mRadius metres the camera looks along the point's direction, from
// ten times its x scaling away, at the height of the point, aiming
// mPosOffsetInDrivingDirection metres ahead. Each point joins the camera
// manager once its scene has loaded; all leave with the level.
class VantelCameraOrientationPoint : public VisBaseEntity_cl {
  VTYPE_DECLARE(VantelCameraOrientationPoint)
public:
  VantelCameraOrientationPoint() = default;
  ~VantelCameraOrientationPoint() override = default;

  static void VantelCameraOrientationPoint_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  // Inside the editor: the radius as a white circle around the point.
  void EditorThinkFunction() override;

  // Hands the zone to the camera manager (what loading does).
  void registerZone();

  float mRadius = 120.0f;
  float mPosOffsetInDrivingDirection = 5.0f;
  // The point's x scaling (our engine entities carry no scaling of their
  // own, so the point keeps it): the camera distance is ten times it.
  float ScalingX = 3.0f;
};
