#pragma once
// Checks of the numbers shapes are built from (inside the layer only). A
// failed check is reported and the shape becomes empty.
#include "physics/kit/hkVector4.h"

namespace ShapeInput {

// Shapes measure between MinSize and MaxSize (coordinates up to MaxSize).
inline constexpr float MinSize = 1.0e-4f;
inline constexpr float MaxSize = 1.0e6f;

// True for a size in [MinSize, MaxSize]; otherwise reports it.
bool positive(float value, const char* what);
// True for 0 or a size up to MaxSize.
bool notNegative(float value, const char* what);
// True for a point whose coordinates lie within +-MaxSize.
bool finite(const hkVector4& v, const char* what);

} // namespace ShapeInput
