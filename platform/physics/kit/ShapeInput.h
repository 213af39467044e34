#pragma once
// Checks of the numbers shapes are built from (inside the layer only). A
// failed check is reported and the shape becomes empty.
#include "physics/kit/hkVector4.h"

namespace ShapeInput {

// True for a finite value above 0; otherwise reports "<what> must be a
// positive number".
bool positive(float value, const char* what);
// True for a finite value of 0 or more.
bool notNegative(float value, const char* what);
bool finite(const hkVector4& v, const char* what);

} // namespace ShapeInput
