#pragma once
// The engine's global services.
#include "engine/app/VisEditorManager_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/core/VisError_cl.h"

#include <string>

class VTypeManager;
class VActionManager;
class VModule;
class IVTimer;
class VisionApp_cl;
class VisAppConfig_cl;
class IVisEngineService;

namespace Vision {

extern VisError_cl Error;
extern VisCallbackManager_cl Callbacks;
extern VisEditorManager_cl Editor;

VTypeManager* GetTypeManager();
VActionManager* GetActionManager();

void RegisterModule(VModule* module);
void UnregisterModule(VModule* module);

// The game timer and the UI timer. The engine holds a reference to each.
IVTimer* GetTimer();
void SetTimer(IVTimer* timer);
IVTimer* GetUITimer();
void SetUITimer(IVTimer* timer);

// The engine's application; the engine holds a reference while it is set.
VisionApp_cl* GetApplication();
void SetApplication(VisionApp_cl* app);

// Engine services: registered by the libraries that provide them.
void addService(IVisEngineService* service);
void removeService(IVisEngineService* service);
// Brings every service up in order; false (with everything taken down again)
// when one fails. Then the timers start over, running (neither frozen nor
// paused, at scale 1), whatever an earlier run of the engine left them at.
bool Init(const VisAppConfig_cl& config);
// The name of the service that made the last Init fail; empty when none did.
const std::string& GetFailedService();
void DeInit();
bool IsInitialized();

// Ends the engine: de-initialises it when needed and de-initialises every
// plug-in in the reverse order of loading.
void Shutdown();

} // namespace Vision
