#pragma once
#include "engine/app/IVisPlugin_cl.h"
#include "engine/core/VModule.h"

// The replication plug-in ("vRakNet"). Init registers the module and starts
// VRakNetManager; de-init does the reverse.
class vRakNetPlugin_cl : public IVisPlugin_cl {
public:
  void initPlugin() override;
  void deInitPlugin() override;
  const char* getPluginName() override { return "vRakNet"; }
};

// The plug-in's module record ("RakNet"); its classes register into it.
extern VModule g_vRakNetModule;

extern "C" {
// The plug-in object (both names are the same function).
IVisPlugin_cl* GetEnginePlugin();
IVisPlugin_cl* GetEnginePlugin_ReplicaBridgePlugin();
}
