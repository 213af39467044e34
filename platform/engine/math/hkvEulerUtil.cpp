#include "engine/math/hkvEulerUtil.h"

#include <cmath>

namespace hkvEulerUtil {

hkvMat3 ConvertEulerToMat3_Rad(float roll, float pitch, float yaw) {
  const float cr = std::cos(roll), sr = std::sin(roll);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  // Rz(yaw) * Ry(pitch) * Rx(roll), multiplied out.
  return hkvMat3(cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr, //
                 sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr, //
                 -sp, cp * sr, cp * cr);
}

hkvQuat ConvertEulerToQuaternion_Rad(float roll, float pitch, float yaw) {
  const float cr = std::cos(roll * 0.5f), sr = std::sin(roll * 0.5f);
  const float cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
  const float cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
  // qz(yaw) * qy(pitch) * qx(roll), multiplied out.
  return hkvQuat(sr * cp * cy - cr * sp * sy, //
                 cr * sp * cy + sr * cp * sy, //
                 cr * cp * sy - sr * sp * cy, //
                 cr * cp * cy + sr * sp * sy);
}

void ConvertMat3ToEuler_Rad(const hkvMat3& m, float& roll, float& pitch, float& yaw) {
  // Element (2,0) is -sin(pitch); (0,0) and (1,0) are cos(pitch) times cos and
  // sin of yaw; (2,1) and (2,2) are cos(pitch) times sin and cos of roll.
  const float cosPitch = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
  pitch = std::atan2(-m(2, 0), cosPitch);
  if (cosPitch > 1.0e-5f) {
    yaw = std::atan2(m(1, 0), m(0, 0));
    roll = std::atan2(m(2, 1), m(2, 2));
  } else {
    // Gimbal lock: yaw and roll turn about the same axis; only their sum (pitch
    // -90) or difference (pitch +90) is defined. Give it all to yaw.
    roll = 0.0f;
    yaw = std::atan2(-m(0, 1), m(1, 1));
  }
}

void ConvertQuaternionToEuler_Rad(const hkvQuat& q, float& roll, float& pitch, float& yaw) {
  ConvertMat3ToEuler_Rad(q.getNormalized().getAsMat3(), roll, pitch, yaw);
}

} // namespace hkvEulerUtil
