#pragma once
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec3.h"
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkTransform.h"
#include "physics/kit/hkVector4.h"

// Conversions between the engine's maths types and the physics kit's.
// Positions and linear velocities also change unit: one physics unit is
// GetHavok2VisionScale() engine units (the module's world scale, 1 unless
// changed). Directions, rotations and angular values keep their values.
class vHavokConversionUtils {
public:
  static float GetHavok2VisionScale() { return s_havokToVision; }
  static float GetVision2HavokScale() { return 1.0f / s_havokToVision; }
  // Set by the physics module; a scale of 0 or below is refused.
  static void SetHavok2VisionScale(float scale);

  static hkVector4 VisVecToHkVec(const hkvVec3& v) { return {v.x, v.y, v.z}; }
  static hkvVec3 HkVecToVisVec(const hkVector4& v) { return {v.x, v.y, v.z}; }
  // Engine position (or velocity) to physics and back, with the scale.
  static hkVector4 VisPosToHkPos(const hkvVec3& v) { return VisVecToHkVec(v * GetVision2HavokScale()); }
  static hkvVec3 HkPosToVisPos(const hkVector4& v) { return HkVecToVisVec(v) * s_havokToVision; }

  static hkQuaternion VisQuatToHkQuat(const hkvQuat& q) { return {q.x, q.y, q.z, q.w}; }
  static hkvQuat HkQuatToVisQuat(const hkQuaternion& q) { return {q.x, q.y, q.z, q.w}; }
  static hkQuaternion VisMatToHkQuat(const hkvMat3& m);
  static hkvMat3 HkQuatToVisMat(const hkQuaternion& q) { return HkQuatToVisQuat(q).getAsMat3(); }

  // Engine rotation and position to a physics transform and back.
  static hkTransform VisTransformToHkTransform(const hkvMat3& rotation, const hkvVec3& position) {
    return {VisMatToHkQuat(rotation), VisPosToHkPos(position)};
  }

private:
  static inline float s_havokToVision = 1.0f;
};
