// The start of a level in a network game: the host spawns both buggies at
// the level's spawners once both machines have loaded, the client spawns
// its copies from the host's spawn commands, and on each machine the
// level's script hears of the level-start buggies through its spawners
// ("OnSpawn"), as in a game at one machine: the difficulty's enemies are
// counted once, the torvalen begins to run out. Respawns are no level start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelWorld.h"
#include "NetworkTestSupport.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "scripting/VantelLUACallbackHelper.h"

namespace {
constexpr auto kP1 = PlayerNumber::Player1;
constexpr auto kP2 = PlayerNumber::Player2;
// The level's enemies on the normal difficulty, and how many more the
// script's difficulty brings.
constexpr int kNormalEnemies = 10;
constexpr int kExtraEnemies = 3;

// What a level script does when a player's buggy arrives: once per level
// (player 1's buggy) the difficulty's enemies are counted, and the torvalen
// begins to run out.
constexpr const char* kLevelScript = R"(
local function key(o) if o then return o:GetKey() end return "nil" end
function OnSpawn(self, buggy)
  Vision.Log("event OnSpawn " .. key(self) .. " " .. key(buggy))
  if buggy then
    local player = buggy:GetComponentOfType("VantelPlayer")
    if player and player:getPlayerNumber() == 0 then
      Vantel:AddToEnemyCounter(3)
    end
    Vantel:EnableTorvalenDecrease()
  end
end
)";

class NetworkLevelStartTest : public LevelWorld {
protected:
  void SetUp() override {
    // The game's script module, open in every script state.
    VantelLUACallbackHelper::createGlobalManager();
    LevelWorld::SetUp();
    writeTextFile(data.file("scripts/levels/level.lua"), kLevelScript);
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    ownPeer = startReplicationOn(&peer);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    stopReplication(ownPeer);
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    LevelWorld::TearDown();
    delete VantelLUACallbackHelper::sGlobalManager;
    VantelLUACallbackHelper::sGlobalManager = nullptr;
  }

  // One machine loads the level: in the game, two players, the level's
  // normal enemy count, and the spawners of a level (player 1's single-player
  // one, then the two-player ones of player 1 and player 2), each running the
  // level's script.
  void loadLevel(VNetType_e net) {
    VRakNetManager::GlobalManager().SetNetType(net);
    VantelGlobalStates set;
    set.set(VantelStates::InGame);
    set.set(VantelStates::Multiplayer);
    states.resetStates(set);
    levels.enemyCount = kNormalEnemies;
    const char* script = "scripts/levels/level.lua";
    place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "single1", 30.0f, 5.0f, 1.0f, script);
    auto* p1 = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player1", 30.0f, 3.0f, 1.0f, script);
    auto* p2 = place<VantelPlayerSpawnerEntity>("VantelPlayerSpawnerEntity", "player2", 30.0f, 7.0f, 1.0f, script);
    p1->mMultiplayerSpawnpoint = p2->mMultiplayerSpawnpoint = TRUE;
    p2->mPlayer = kP2;
    levelLoaded();
  }
  // The spawn commands the host sent since the last call, without their
  // message id (as the client's listener gets them).
  std::vector<std::vector<unsigned char>> spawnCommands() {
    std::vector<std::vector<unsigned char>> out;
    for (const RecordingPeer::Sent& s : peer.sent) {
      if (s.bytes.size() > 5 && s.bytes[0] == ServerCommandMessage &&
          (s.bytes[4] == ServerCommand::SpawnPlayer1Buggy || s.bytes[4] == ServerCommand::SpawnPlayer2Buggy))
        out.emplace_back(s.bytes.begin() + 1, s.bytes.end());
    }
    peer.sent.clear();
    return out;
  }
  void receive(std::vector<unsigned char> command) {
    EXPECT_TRUE(network->getClientListener().OnPacket(ServerCommandMessage, 0, command.data(),
                                                      static_cast<std::uint32_t>(command.size()), peer.guid()));
  }
  // Whether both players' buggies exist and lose torvalen.
  bool bothDrain() const {
    for (auto p : {kP1, kP2}) {
      VantelPlayer* player = manager.getPlayerComponent(p);
      if (!player || player->isTorvalenDecreaseSuspended())
        return false;
    }
    return true;
  }
  // The machine leaves the level.
  void unloadLevel() {
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    Vision::DeInitWorld();
    settle();
    manager.deInitPlayer(kP1, nullptr);
    manager.deInitPlayer(kP2, nullptr);
  }

  struct Peer : RecordingPeer {
    std::uint64_t guid() const { return GetMyGUID().g; }
  } peer;
  std::unique_ptr<VantelNetworkManager> network;
  RakNet::RakPeerInterface* ownPeer = nullptr;
};
} // namespace

TEST_F(NetworkLevelStartTest, EachMachinesSpawnersTellTheLevelScriptOfTheLevelStartBuggies) {
  // The host: nothing is spawned when its level has loaded; once the client
  // has loaded too, both buggies come at the two-player spawners, and
  // their scripts hear of them.
  loadLevel(VNT_Server);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(manager.getPlayerEntity(kP1), nullptr);
  manager.spawnNetworkBuggies();
  ASSERT_NE(manager.getPlayerEntity(kP1), nullptr);
  ASSERT_NE(manager.getPlayerEntity(kP2), nullptr);
  const std::vector<std::string> spawned{"OnSpawn player1 buggy", "OnSpawn player2 buggy"};
  EXPECT_EQ(events(), spawned);
  EXPECT_EQ(levels.enemyCount, kNormalEnemies + kExtraEnemies);
  EXPECT_TRUE(bothDrain());
  const std::vector<std::vector<unsigned char>> levelStart = spawnCommands();
  ASSERT_EQ(levelStart.size(), 2u);
  // A respawn of player 1 on the host is no level start.
  manager.resetPlayer(hkvVec3(60, 3, 1), hkvVec3(-90, 0, 0), kP1);
  settle();
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(levels.enemyCount, kNormalEnemies + kExtraEnemies);
  const std::vector<std::vector<unsigned char>> respawn = spawnCommands();
  ASSERT_EQ(respawn.size(), 1u);
  unloadLevel();

  // The client: its level has loaded, nothing spawned; the host's commands
  // bring the buggies, and the same spawners' scripts hear of them.
  VRakNetManager::GlobalManager().m_iServerGUID = peer.guid();
  loadLevel(VNT_Client);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(manager.getPlayerEntity(kP1), nullptr);
  for (const std::vector<unsigned char>& command : levelStart)
    receive(command);
  ASSERT_NE(manager.getPlayerEntity(kP1), nullptr);
  ASSERT_NE(manager.getPlayerEntity(kP2), nullptr);
  EXPECT_EQ(events(), spawned);
  EXPECT_EQ(levels.enemyCount, kNormalEnemies + kExtraEnemies);
  EXPECT_TRUE(bothDrain());
  // The host's respawn of player 1: the client drops its copy and takes the
  // new one; the level's script hears nothing, the enemies stay counted once.
  manager.resetPlayer(hkvVec3(60, 3, 1), hkvVec3(-90, 0, 0), kP1);
  settle();
  ASSERT_EQ(manager.getPlayerEntity(kP1), nullptr);
  receive(respawn[0]);
  EXPECT_NE(manager.getPlayerEntity(kP1), nullptr);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(levels.enemyCount, kNormalEnemies + kExtraEnemies);
}
