#pragma once
// A small world for the player tests: a data folder with a buggy prefab
// (a box with both driver figures as children) and a module prefab for every
// item of the fixture inventory, the managers the players need, and the
// inventory of the fixture database.
#include <gtest/gtest.h>

#include <string>

#include "PlayersTestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "replication-plugin/VRakNetManager.h"

class PlayerWorld : public ::testing::Test {
protected:
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelInventoryManager::sGlobalManager = &inventory;
    VantelPlayerManager::sGlobalManager = &manager;
    VantelSectorMapper::sGlobalManager = &sectors;
    Vision::File.AddDataDirectory(data.path().c_str(), false);
    Vision::File.SetOutputDirectory(data.path().c_str());
    exportPrefab("prefabs/buggy/buggy.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="buggy" mesh="#box 2 3 1">
    <object class="VisObject3D_cl" key="divu" position="0 0.3 1"/>
    <object class="VisObject3D_cl" key="derizu" position="0 -0.3 1"/>
  </object>
</prefab>)");
    for (const char* module :
         {"prefabs/buggy/bodies/rusty_1.vprefab", "prefabs/buggy/primary/spittingeve_1.vprefab",
          "prefabs/buggy/primary/spittingeve_2.vprefab", "prefabs/buggy/rams/ramingtonsteel_1.vprefab"})
      exportPrefab(module, std::string("<prefab><object class=\"VantelBaseEntity\" key=\"") + module +
                               "\" mesh=\"#box 1 1 1\"/></prefab>");
    std::string error;
    const std::string sql = readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_schema.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_chain.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/inventory.sql");
    ASSERT_TRUE(buildDatabase(data.file("torvalen"), sql, &error)) << error;
    ASSERT_TRUE(db.openDatabaseFile(data.file("torvalen").c_str()));
    VantelDatabaseCallbackDataObject init(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&init);
    ASSERT_TRUE(inventory.isKnownId(105));
    capture.clear();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    Vision::Editor.SetInEditor(false);
    Vision::File.RemoveDataDirectory(data.path().c_str());
    VantelStateMachine::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelInventoryManager::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelSectorMapper::sGlobalManager = nullptr;
  }

  void exportPrefab(const char* name, const std::string& xml) {
    Vision::Editor.SetInEditor(true);
    VSceneXmlSource source;
    ASSERT_TRUE(source.Load(xml.data(), xml.size(), name)) << name;
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportPrefab(name, source.GetObjects())) << name;
    Vision::Editor.SetInEditor(false);
    Vision::DeInitWorld();
  }

  // Runs the game's message step (deferred removals).
  static void settle() { Vision::Game.ProcessMessageQueue(); }

  TempFolder data;
  MessageCapture capture;
  VantelTorvalenDB db;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelInventoryManager inventory;
  VantelSectorMapper sectors;
  VantelPlayerManager manager;
};
