#include "engine/Vision.h"

#include <algorithm>
#include <vector>

#include "engine/actions/VActionManager.h"
#include "engine/app/IVisEngineService.h"
#include "engine/app/IVisPlugin_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VTypeManager.h"
#include "engine/profiling/VProfiling.h"
#include "engine/profiling/VProfilingAction.h"
#include "engine/time/VDefaultTimer.h"

namespace Vision {

VisError_cl Error;
VisCallbackManager_cl Callbacks;
VisEditorManager_cl Editor;

namespace {
struct EngineState {
  VTypeManager typeManager;
  VActionManager actionManager;
  VProfiling profiling;
  VSmartPtr<IVTimer> timer{new VDefaultTimer()};
  VSmartPtr<IVTimer> uiTimer{new VDefaultTimer(true)};
  VSmartPtr<VisionApp_cl> app;
  std::vector<IVisEngineService*> services;
  std::vector<IVisEngineService*> running;
  std::string failedService;
  bool initialized = false;
};
// Never destroyed: what it holds (the application, services, timers) belongs
// to the plug-ins as much as to the engine, and a process that ends without
// the engine's shutdown must not release it during static teardown, after the
// plug-ins' own globals are gone. Shutdown releases it in order.
EngineState& engine() {
  static EngineState* s = new EngineState;
  return *s;
}

// The engine's standard plug-in: its classes live in the engine library, so
// loading it only marks it as loaded.
class VisionEnginePlugin : public IVisPlugin_cl {
public:
  void initPlugin() override { RegisterModule(&gEngineModule); }
  void deInitPlugin() override {}
  const char* getPluginName() override { return "VisionEnginePlugin"; }
};
VisionEnginePlugin g_enginePlugin;

struct RegisterEnginePlugin {
  RegisterEnginePlugin() {
    VisPluginManager_cl::registerBuiltInPlugin("VisionEnginePlugin",
                                               [] { return static_cast<IVisPlugin_cl*>(&g_enginePlugin); });
  }
} g_registerEnginePlugin;
} // namespace

VTypeManager* GetTypeManager() {
  return &engine().typeManager;
}
VActionManager* GetActionManager() {
  return &engine().actionManager;
}
VProfiling& GetProfiling() {
  return engine().profiling;
}

void RegisterModule(VModule* module) {
  engine().typeManager.registerModule(module);
}
void UnregisterModule(VModule* module) {
  engine().typeManager.unregisterModule(module);
}

IVTimer* GetTimer() {
  return engine().timer;
}
void SetTimer(IVTimer* timer) {
  if (timer)
    engine().timer = timer;
}
IVTimer* GetUITimer() {
  return engine().uiTimer;
}
void SetUITimer(IVTimer* timer) {
  if (timer)
    engine().uiTimer = timer;
}

VisionApp_cl* GetApplication() {
  return engine().app;
}
void SetApplication(VisionApp_cl* app) {
  engine().app = app;
}

void addService(IVisEngineService* service) {
  auto& list = engine().services;
  if (!service || std::find(list.begin(), list.end(), service) != list.end())
    return;
  auto pos =
      std::upper_bound(list.begin(), list.end(), service, [](IVisEngineService* a, IVisEngineService* b) {
        return a->getServiceOrder() < b->getServiceOrder();
      });
  list.insert(pos, service);
}

void removeService(IVisEngineService* service) {
  auto& list = engine().services;
  list.erase(std::remove(list.begin(), list.end(), service), list.end());
  auto& running = engine().running;
  if (std::find(running.begin(), running.end(), service) != running.end()) {
    service->deInitService();
    running.erase(std::remove(running.begin(), running.end(), service), running.end());
  }
}

bool Init(const VisAppConfig_cl& config) {
  EngineState& s = engine();
  if (s.initialized)
    return true;
  RegisterModule(&gEngineModule);
  // The engine's own console commands.
  if (gEngineModule.getScriptActions().empty())
    gEngineModule.RegisterScriptAction("profiling", VProfilingAction::GetClassTypeId());
  s.actionManager.RegisterModule(&gEngineModule);
  s.failedService.clear();
  for (IVisEngineService* service : std::vector<IVisEngineService*>(s.services)) {
    if (!service->initService(config)) {
      Error.Warning("Engine service '%s' failed to start", service->getServiceName());
      s.failedService = service->getServiceName();
      while (!s.running.empty()) {
        IVisEngineService* r = s.running.back();
        s.running.pop_back();
        r->deInitService();
      }
      return false;
    }
    s.running.push_back(service);
  }
  // The timers live as long as the process. A start of the engine runs them
  // afresh: a pause, freeze or slow-down that the last run of the engine left
  // behind (its game paused for a level load, say) does not carry over.
  for (IVTimer* timer : {s.timer.GetPtr(), s.uiTimer.GetPtr()}) {
    timer->SetFrozen(false);
    timer->SetPaused(false);
    timer->SetTimeScale(1.0f);
    timer->Init();
  }
  s.initialized = true;
  // Handlers registered with several engine callbacks tell them apart by
  // the sender.
  IVisCallbackDataObject_cl initData(&Callbacks.OnEngineInit);
  Callbacks.OnEngineInit.TriggerCallbacks(&initData);
  return true;
}

const std::string& GetFailedService() {
  return engine().failedService;
}

void DeInit() {
  EngineState& s = engine();
  if (!s.initialized)
    return;
  IVisCallbackDataObject_cl deInitData(&Callbacks.OnEngineDeInit);
  Callbacks.OnEngineDeInit.TriggerCallbacks(&deInitData);
  while (!s.running.empty()) {
    IVisEngineService* r = s.running.back();
    s.running.pop_back();
    r->deInitService();
  }
  s.initialized = false;
}

bool IsInitialized() {
  return engine().initialized;
}

void Shutdown() {
  if (VisionApp_cl* app = GetApplication())
    app->DeInitEngine();
  DeInit();
  VisPluginManager_cl::UnloadAllEnginePlugins();
}

} // namespace Vision
