#pragma once
// The game-wide events. Handlers compare the data object's sender with the
// events they registered for; events without data of their own are fired
// with a plain data object that names the sender (see fireWithoutData).
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VisCallback_cl.h"

namespace Vantel {

// Frame phases (fired by VantelApp::OnUpdateScene while the game runs).
extern VisCallback_cl VantelCallback1;
extern VisCallback_cl VantelCallback2;
extern VisCallback_cl VantelCallback3; // the main game tick
extern VisCallback_cl VantelCallback4;
extern VisCallback_cl VantelCallback5;
extern VisCallback_cl VantelLevelLoadingFinished;
extern VisCallback_cl VantelLevelLoadingStarted;
extern VisCallback_cl VantelBeforeLevelUnload;
extern VisCallback_cl VantelFixed60FPSCallback;
extern VisCallback_cl VantelAfterHavokUpdateCallback;
extern VisCallback_cl VantelAfterHavokUpdateCallback2;
extern VisCallback_cl VantelOnInitEngine;
extern VisCallback_cl VantelOnPause;
extern VisCallback_cl VantelOnUnPause;
extern VisCallback_cl VantelOnLevelInfoLoaded;
extern VisCallback_cl VantelResolutionChanged;
extern VisCallback_cl VantelOnInitDatabase;        // data: VantelDatabaseCallbackDataObject
extern VisCallback_cl VantelOnDeInitDatabase;      // data: VantelDatabaseCallbackDataObject
extern VisCallback_cl VantelLevelCompleteCallback; // data: VantelLevelCompleteCallbackDataObject
extern VisCallback_cl VantelOnWindowDeactivated;
extern VisCallback_cl VantelClientLeft;
extern VisCallback_cl VantelOnConsoleRoomFound; // nothing fires it

// Fires an event whose handlers get a data object carrying only the sender.
inline void fireWithoutData(VisCallback_cl& event) {
  IVisCallbackDataObject_cl data(&event);
  event.TriggerCallbacks(&data);
}

// A handler's registration on one event, kept in the handler's own flag:
// it registers once and deregisters only while registered.
void registerOnce(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered);
void deregisterOnce(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered);

// The time a frame-phase handler advances by: the engine timer's last frame
// time, 0 without a timer.
float frameTime();

} // namespace Vantel
