#pragma once
// Global values shared by the game plug-in and the main program.
#include "engine/core/DynArray_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/time/VDefaultTimer.h"
#include "presentation/gui/ScreenResolution.h"

class VisTypedEngineObject_cl;

namespace Vantel {

// Layout aspect of the main program's screens.
extern const float AspectRatio;
// Segments of an option bar; also the top of the volume and gamma scales.
extern const int NumOptionsBarParts;
// Fade time of menus and menu entries, seconds.
extern float MenuBlendTime;
// The reference layout the screen manager scales from.
extern ScreenResolution VantelDefaultScreenResolution;
// Title text colour of the main program's screens.
extern VColorRef VantelTitleColor;
// The UI timer: created by VantelApp, installed as the engine's UI timer;
// drives menus, GUI fades and action timelines.
extern VSmartPtr<VDefaultTimer> MenuTimer;
// Game timer frame time of the last finished frame.
extern float LastFrameTime;
// Network spawn points, empty at start.
extern DynArray_cl<VisTypedEngineObject_cl*> gNetworkSpawnpoints;

} // namespace Vantel
