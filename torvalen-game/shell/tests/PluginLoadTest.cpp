#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"
#include "shell/GameShell.h"

namespace {

// The start loads the engine plug-ins the game needs through the plug-in
// manager: the game plug-in first, the replication plug-in last. The process
// then ends without the engine's shutdown, as a crashed or killed start
// would: static teardown must cope with plug-ins still loaded.
TEST(PluginLoad, TheStartLoadsTheGamePluginFirstAndTheReplicationPluginLast) {
#ifndef TORVALEN_HAVE_GAME_PLUGIN
  GTEST_SKIP() << "the game plug-in is not built in this build";
#endif
  WarningCollector quiet;
  ASSERT_TRUE(GameShell::loadEnginePlugins(GameShell::enginePluginNames()));
  EXPECT_EQ(VisPluginManager_cl::getLoadedPluginNames(),
            (std::vector<std::string>{"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin",
                                      "ReplicaBridgePlugin"}));
  for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
    EXPECT_NE(VisPluginManager_cl::GetPlugin(name), nullptr) << name;
}

// A plug-in that does not load is a fatal error naming it; when the fatal
// hook returns (as here), nothing after it is loaded. The case starts with no
// plug-in loaded: the start above leaves its plug-ins loaded on purpose.
TEST(PluginLoad, FailureIsFatalWithTheNameAndStopsLoading) {
  VisPluginManager_cl::UnloadAllEnginePlugins();
  ASSERT_TRUE(VisPluginManager_cl::getLoadedPluginNames().empty());
  std::vector<std::string> fatals;
  WarningCollector quiet;
  auto previous = Vision::Error.setFatalHook([&](const std::string& message) { fatals.push_back(message); });
  bool loaded = GameShell::loadEnginePlugins({"VisionEnginePlugin", "NoSuchPlugin", "vHavok"});
  Vision::Error.setFatalHook(previous);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(fatals, (std::vector<std::string>{"Could not load NoSuchPlugin.dArevuz(D)"}));
  EXPECT_TRUE(VisPluginManager_cl::IsPluginLoaded("VisionEnginePlugin"));
  EXPECT_FALSE(VisPluginManager_cl::IsPluginLoaded("vHavok"));
  VisPluginManager_cl::UnloadAllEnginePlugins();
}

} // namespace
