#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"
#include "shell/GameShell.h"

namespace {

TEST(PluginLoad, TheGamePluginComesFirstAndTheReplicationPluginLast) {
  EXPECT_EQ(GameShell::enginePluginNames(),
            (std::vector<std::string>{"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin",
                                      "ReplicaBridgePlugin"}));
}

// A plug-in that does not load is a fatal error naming it; when the fatal
// hook returns (as here), nothing after it is loaded.
TEST(PluginLoad, FailureIsFatalWithTheNameAndStopsLoading) {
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
