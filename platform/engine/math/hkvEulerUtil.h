#pragma once
// Euler angle conversions. The engine has one convention:
//
//   yaw   turns about +z (positive turns +x towards +y),
//   pitch turns about +y (positive turns +z towards +x),
//   roll  turns about +x (positive turns +y towards +z),
//   rotation = Rz(yaw) * Ry(pitch) * Rx(roll),
//
// that is, a vector is first rolled, then pitched, then yawed about the fixed
// world axes (equivalently: yaw first, then pitch and roll about the turned
// local axes).
//
// Entity orientations are (yaw, pitch, roll) vectors in degrees (x = yaw,
// y = pitch, z = roll); hkvMat3::setFromEulerAngles/getEulerAngles take and give
// that form. The functions here work in radians and take the angles in axis
// order x, y, z, that is (roll, pitch, yaw): pass an orientation vector o
// converted to radians as (o.z, o.y, o.x).
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvQuat.h"

namespace hkvEulerUtil {

hkvMat3 ConvertEulerToMat3_Rad(float roll, float pitch, float yaw);
hkvQuat ConvertEulerToQuaternion_Rad(float roll, float pitch, float yaw);

// Pitch comes out in -pi/2..pi/2, roll and yaw in -pi..pi. At pitch +-pi/2
// (gimbal lock) roll is 0 and yaw carries the whole turn about z. The matrix
// must be a rotation; the quaternion need not be unit length but not zero.
void ConvertMat3ToEuler_Rad(const hkvMat3& m, float& roll, float& pitch, float& yaw);
void ConvertQuaternionToEuler_Rad(const hkvQuat& q, float& roll, float& pitch, float& yaw);

} // namespace hkvEulerUtil
