/*
 * Defines the game-wide event objects declared in the header, plus the flag-guarded registration
 * helpers and the frame-time helper that handlers use. The flag passed to the helpers belongs to
 * one handler on one event.
 */
#include "framework/VantelEvents.h"

#include "engine/Vision.h"
#include "engine/time/IVTimer.h"

namespace Vantel {

VisCallback_cl VantelCallback1;
VisCallback_cl VantelCallback2;
VisCallback_cl VantelCallback3;
VisCallback_cl VantelCallback4;
VisCallback_cl VantelCallback5;
VisCallback_cl VantelLevelLoadingFinished;
VisCallback_cl VantelLevelLoadingStarted;
VisCallback_cl VantelBeforeLevelUnload;
VisCallback_cl VantelFixed60FPSCallback;
VisCallback_cl VantelAfterHavokUpdateCallback;
VisCallback_cl VantelAfterHavokUpdateCallback2;
VisCallback_cl VantelOnInitEngine;
VisCallback_cl VantelOnPause;
VisCallback_cl VantelOnUnPause;
VisCallback_cl VantelOnLevelInfoLoaded;
VisCallback_cl VantelResolutionChanged;
VisCallback_cl VantelOnInitDatabase;
VisCallback_cl VantelOnDeInitDatabase;
VisCallback_cl VantelLevelCompleteCallback;
VisCallback_cl VantelOnWindowDeactivated;
VisCallback_cl VantelClientLeft;
VisCallback_cl VantelOnConsoleRoomFound;

// The flag is set even when it was already true, so a second call never registers the handler
// twice.
void registerOnce(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered) {
  if (!registered)
    event.RegisterCallback(handler);
  registered = true;
}

// Only a registered handler is deregistered; the flag ends false either way, so it can register
// again later.
void deregisterOnce(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered) {
  if (registered)
    event.DeregisterCallback(handler);
  registered = false;
}

float frameTime() {
  // Without a timer the result is 0, so handlers advance by nothing rather than reading a null
  // timer.
  return Vision::GetTimer() ? Vision::GetTimer()->GetTimeDifference() : 0.0f;
}

} // namespace Vantel
