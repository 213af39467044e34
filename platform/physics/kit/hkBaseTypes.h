#pragma once
// Scalar types of the physics kit.
#include <cstdint>

using hkUint32 = std::uint32_t;
// An integer wide enough to hold a pointer (user data of kit objects).
using hkUlong = std::uintptr_t;
