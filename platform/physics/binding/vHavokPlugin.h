#pragma once
#include "engine/app/IVisPlugin_cl.h"
#include "engine/core/VModule.h"

// The engine plug-in "vHavok": the physics binding, built into the physics
// library (registered as a built-in plug-in when the library loads). Loading
// it creates the physics module (vHavokPhysicsModule::GetInstance) and makes
// it an engine service, so the world comes up with the engine's init.
class vHavokPlugin : public IVisPlugin_cl {
public:
  void initPlugin() override;
  void deInitPlugin() override;
  const char* getPluginName() override { return "vHavok"; }

  static vHavokPlugin& instance();
};

// The module of the binding's engine classes.
extern VModule g_vHavokModule;
