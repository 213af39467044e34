#pragma once
#include "engine/app/IVisPlugin_cl.h"
#include "engine/core/VModule.h"

// The game plug-in's module: every game class registers its type here.
extern VModule gTorvalenModule;

// The game plug-in object. Its init creates the game's managers in a fixed
// order and installs the application; its de-init deletes them in another
// fixed order. One static instance exists.
class TorvalenEnginePlugin : public IVisPlugin_cl {
public:
  TorvalenEnginePlugin() = default;
  ~TorvalenEnginePlugin() override = default;

  void initPlugin() override;
  void deInitPlugin() override;
  const char* getPluginName() override { return "TorvalenEnginePlugin"; }
  int getInterfaceVersion() override { return 1; }
};

// The plug-in's entry points (two names of one function).
extern "C" IVisPlugin_cl* GetEnginePlugin();
extern "C" IVisPlugin_cl* GetEnginePlugin_TorvalenEnginePlugin();
