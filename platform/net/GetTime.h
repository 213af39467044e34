#pragma once
// The layer's clock: milliseconds of a monotonic clock with an arbitrary base.

#include "net/NetTypes.h"

namespace RakNet {

Time GetTime();
TimeMS GetTimeMS();

} // namespace RakNet
