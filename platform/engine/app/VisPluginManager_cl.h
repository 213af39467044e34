#pragma once
#include <string>
#include <vector>

#include "engine/app/IVisPlugin_cl.h"

// Loads engine plug-ins by name. A name is looked up first among the
// already-loaded plug-ins, then among the built-in plug-ins, then as
// lib<name>.so in the search directories (the executable's directory first).
// The library's GetEnginePlugin_<name> (or else GetEnginePlugin) gives the
// plug-in object, whose initPlugin then runs. Plug-ins are de-initialised at
// shutdown in the reverse order of loading.
class VisPluginManager_cl {
public:
  // True when the plug-in is loaded (now or before); on failure the reason is
  // in getLastError() and nothing was initialised.
  static bool LoadEnginePlugin(const char* name);
  static void UnloadAllEnginePlugins();

  static bool IsPluginLoaded(const char* name);
  static IVisPlugin_cl* GetPlugin(const char* name);
  static std::vector<std::string> getLoadedPluginNames();
  static const std::string& getLastError();

  // Built-in plug-ins live in an already-loaded library and register a getter
  // under their name.
  static void registerBuiltInPlugin(const char* name, GetEnginePluginFn getter);
  static void addSearchDirectory(const std::string& dir);
  // Directory of the running executable (with a trailing slash).
  static std::string getExecutableDirectory();
};
