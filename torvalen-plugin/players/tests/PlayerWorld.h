/*
 * A Google Test fixture that builds a small game world in a temporary data folder. SetUp points
 * each manager's static sGlobalManager at this fixture's members and registers the folder for
 * reading and writing. It then exports the prefabs and writes the texture and model files the
 * player code loads. It builds and opens the fixture database and announces it through
 * VantelOnInitDatabase. TearDown undoes each of these steps and nulls the static pointers, so no
 * test sees another test's world. The helper methods write assets into the same folder, read which
 * texture an entity shows, and flush deferred removals.
 */
#pragma once
// A small world for the player tests: a data folder with a buggy prefab
// (a box with both driver figures as children) and a module prefab for every
// item of the fixture inventory, the managers the players need, and the
// inventory of the fixture database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PlayersTestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/testing/VGltfTestModel.h"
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
  // The static pointers are set first so that anything reached later in SetUp through
  // sGlobalManager finds these members. TearDown nulls them again because the members are
  // destroyed with the fixture.
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelInventoryManager::sGlobalManager = &inventory;
    VantelPlayerManager::sGlobalManager = &manager;
    VantelSectorMapper::sGlobalManager = &sectors;
    // The folder serves both as a place to look for data and as the exporter's output, so exported
    // prefabs can be loaded back from it.
    Vision::File.AddDataDirectory(data.path().c_str(), false);
    Vision::File.SetOutputDirectory(data.path().c_str());
    // The game's effect that player 2's colours are made from.
    const char* shaders = R"(<shaderlib><effect name="asset_diff_deferred">
      <param name="AlphaThreshold" value="0"/><param name="FlashColor" value="1,1,1,1"/>
      <param name="FlashStrength" value="0"/><param name="GlobalAmbientMultiplier" value="1"/>
      <param name="MaterialParams" value="0.15,16,0,0"/></effect></shaderlib>)";
    // Any library left by an earlier fixture is dropped first, so only the effect defined above is
    // known.
    Vision::Shaders.UnloadAllLibraries();
    Vision::Shaders.LoadShaderLibraryFromText("players.ShaderLib", shaders, std::strlen(shaders));
    // The two child objects sit 0.3 units apart on either side in y and 1 unit up.
    exportPrefab("prefabs/buggy/buggy.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="buggy" mesh="#box 2 3 1">
    <object class="VisObject3D_cl" key="divu" position="0 0.3 1"/>
    <object class="VisObject3D_cl" key="derizu" position="0 -0.3 1"/>
  </object>
</prefab>)");
    // The body wears a painted texture per player and has wreck textures.
    for (const char* t : {"paint_player1", "paint_player2", "paint_player1_dead", "paint_player2_dead"})
      writeDds(std::string("models/test/") + t + ".dds");
    // Only the first player's paint is named in the model. The other three textures exist only as
    // files in the folder.
    writeBodyModel("models/test/body.gltf", "paint_player1.dds");
    // The body prefab's key is its own path, like the module prefabs below.
    exportPrefab("prefabs/buggy/bodies/rusty_1.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="prefabs/buggy/bodies/rusty_1.vprefab" mesh="models/test/body.gltf"/>
</prefab>)");
    for (const char* module :
         {"prefabs/buggy/primary/spittingeve_1.vprefab", "prefabs/buggy/primary/spittingeve_2.vprefab",
          "prefabs/buggy/rams/ramingtonsteel_1.vprefab"})
      exportPrefab(module, std::string("<prefab><object class=\"VantelBaseEntity\" key=\"") + module +
                               "\" mesh=\"#box 1 1 1\"/></prefab>");
    std::string error;
    // The three fixture scripts run as one text, in this order, to make the database file
    // "torvalen" in the data folder. On failure, error holds the reason shown with the assertion.
    const std::string sql = readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_schema.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_chain.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/inventory.sql");
    ASSERT_TRUE(buildDatabase(data.file("torvalen"), sql, &error)) << error;
    ASSERT_TRUE(db.openDatabaseFile(data.file("torvalen").c_str()));
    // Firing the callback with this db is what hands the fixture data to the managers that listen.
    // The check on id 105 below confirms that the inventory took it.
    VantelDatabaseCallbackDataObject init(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&init);
    ASSERT_TRUE(inventory.isKnownId(105));
    // Google Test streams the message only when the check fails, so front() is read only when
    // warnings is not empty. The capture is then cleared so each test sees only its own messages.
    EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
    capture.clear();
  }
  // The world is torn down before the shaders and the data folder go, and the net type and editor
  // flag are reset because tests change them.
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::Shaders.UnloadAllLibraries();
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    Vision::Editor.SetInEditor(false);
    Vision::File.RemoveDataDirectory(data.path().c_str());
    VantelStateMachine::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelInventoryManager::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelSectorMapper::sGlobalManager = nullptr;
  }

  // Export runs in editor mode, and the mode is switched off again afterwards. DeInitWorld drops
  // the objects the load created, so each export starts from an empty world. An ASSERT failing
  // here returns only from this helper, not from SetUp.
  void exportPrefab(const char* name, const std::string& xml) {
    Vision::Editor.SetInEditor(true);
    VSceneXmlSource source;
    ASSERT_TRUE(source.Load(xml.data(), xml.size(), name)) << name;
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportPrefab(name, source.GetObjects())) << name;
    Vision::Editor.SetInEditor(false);
    Vision::DeInitWorld();
  }

  // Writes a 1x1 image with one fixed colour. The encoded bytes go to disk through the text-file
  // writer as a byte string.
  void writeDds(const std::string& rel) {
    VDdsImage image;
    image.width = image.height = 1;
    image.rgba = {10, 20, 30, 255};
    std::vector<std::uint8_t> bytes = image.encode();
    writeTextFile(data.file(rel), std::string(bytes.begin(), bytes.end()));
  }
  // A one-triangle model with one textured surface.
  void writeBodyModel(const std::string& rel, const char* texture) {
    // The texture name is stored as given, relative to the model file. The one triangle uses the
    // material at the returned index.
    VGltfTestModel g;
    const int material =
        g.material({{"name", "paint"},
                    {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture(texture)}}}}}});
    nlohmann::json primitives = nlohmann::json::array();
    primitives.push_back(g.triangle(0, 0, 0, material));
    g.scene({g.node({{"mesh", g.mesh(primitives)}})});
    writeTextFile(data.file(rel), g.text());
  }
  // The diffuse texture an entity shows on its first surface.
  static std::string shownTexture(VisBaseEntity_cl* e) {
    // A custom texture set wins when it has a diffuse texture at index 0. Otherwise the mesh's
    // first surface is asked. An empty string means no texture was found.
    VisSurfaceTextureSet_cl* set = e->GetCustomTextureSet();
    VTextureObject* t = set && set->GetDiffuseTexture(0) ? set->GetDiffuseTexture(0)
                                                         : e->GetMesh()->GetSurface(0)->GetDiffuseTexture();
    return t ? t->GetFilename() : "";
  }

  // Runs the game's message step (deferred removals).
  static void settle() { Vision::Game.ProcessMessageQueue(); }

  // Members are destroyed in reverse order, so the managers go first and the data folder last.
  TempFolder data;
  MessageCapture capture;
  VantelTorvalenDB db;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelInventoryManager inventory;
  VantelSectorMapper sectors;
  VantelPlayerManager manager;
};
