// A tiny plug-in library for the plug-in loader tests. It reports its init and
// de-init through the error object so that the test program can see them.
#include "engine/Vision.h"
#include "engine/app/IVisPlugin_cl.h"

namespace {
class EngineTestPlugin : public IVisPlugin_cl {
public:
  void initPlugin() override { Vision::Error.SystemMessage("EngineTestPlugin init"); }
  void deInitPlugin() override { Vision::Error.SystemMessage("EngineTestPlugin deinit"); }
  const char* getPluginName() override { return "EngineTestPlugin"; }
};
EngineTestPlugin g_plugin;
} // namespace

extern "C" IVisPlugin_cl* GetEnginePlugin_EngineTestPlugin() { return &g_plugin; }
extern "C" IVisPlugin_cl* GetEnginePlugin() { return &g_plugin; }
