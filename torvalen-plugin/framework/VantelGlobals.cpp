/*
 * Defines and initialises the shared globals declared in the header; MenuTimer starts as an empty
 * smart pointer until it is created.
 */
#include "framework/VantelGlobals.h"

namespace Vantel {

const float AspectRatio = 16.0f / 9.0f;
const int NumOptionsBarParts = 16;
float MenuBlendTime = 0.15f;
ScreenResolution VantelDefaultScreenResolution = {1920, 1080};
VColorRef VantelTitleColor(86, 86, 253, 255);
VSmartPtr<VDefaultTimer> MenuTimer;
float LastFrameTime = 0.016f;
DynArray_cl<VisTypedEngineObject_cl*> gNetworkSpawnpoints;

} // namespace Vantel
