#pragma once

// An engine plug-in: a library (or a built-in module) that the plug-in
// loader initialises when it is loaded and de-initialises at shutdown.
class IVisPlugin_cl {
public:
  virtual ~IVisPlugin_cl() = default;
  virtual void initPlugin() = 0;
  virtual void deInitPlugin() = 0;
  virtual const char* getPluginName() = 0;
  // Version of the plug-in interface the plug-in was written for (1).
  virtual int getInterfaceVersion() { return 1; }
};

// Entry point type every plug-in library exports (as GetEnginePlugin and as
// GetEnginePlugin_<name>).
using GetEnginePluginFn = IVisPlugin_cl* (*)();
