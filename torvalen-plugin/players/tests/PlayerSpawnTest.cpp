// Building player buggies from the buggy prefab and the equipped modules,
// and putting fallen players back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelDamageable.h"
#include "engine/scene/VPrefabManager.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelTorvalenProperty.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

// Keys of an object's direct children, in order.
std::vector<std::string> childKeys(const VisObject3D_cl* object) {
  std::vector<std::string> keys;
  for (int i = 0; i < object->GetNumChildren(); ++i) {
    if (const VisObject3D_cl* child = object->GetChild(i))
      keys.push_back(child->GetObjectKey());
  }
  return keys;
}

VantelPlayer* playerOf(VantelBaseEntity* buggy) {
  return static_cast<VantelPlayer*>(buggy->Components().GetComponentOfType(VantelPlayer::GetClassTypeId()));
}

class PlayerSpawnTest : public PlayerWorld {};
} // namespace

TEST_F(PlayerSpawnTest, BuggiesCarryTheEquippedModulesAndTheOtherDriver) {
  struct Case {
    PlayerNumber::Enum player;
    std::vector<std::string> children; // after the message step
  };
  const Case cases[] = {
      // Player 1 drives with "derizu", player 2 with "divu". The secondary
      // weapon slot is empty (999) and the side ram is never spawned.
      {P1,
       {"derizu", "prefabs/buggy/bodies/rusty_1.vprefab", "prefabs/buggy/primary/spittingeve_1.vprefab",
        "prefabs/buggy/rams/ramingtonsteel_1.vprefab"}},
      {P2,
       {"divu", "prefabs/buggy/bodies/rusty_1.vprefab", "prefabs/buggy/primary/spittingeve_1.vprefab",
        "prefabs/buggy/rams/ramingtonsteel_1.vprefab"}},
  };
  for (const Case& c : cases) {
    PlayerGlobalState g;
    g.sideRamId = 106; // not even an inventory object here
    manager.setPlayerGlobalState(c.player, g);
    VantelBaseEntity* buggy =
        manager.spawnPlayerBuggy(hkvVec3(5, 6, 7), hkvVec3(90, 0, 0), c.player, true, false);
    ASSERT_NE(buggy, nullptr);
    settle();
    EXPECT_EQ(childKeys(buggy), c.children) << c.player;
    EXPECT_TRUE(buggy->GetPosition().isEqual(hkvVec3(5, 6, 7)));
    EXPECT_TRUE(buggy->GetOrientation().isEqual(hkvVec3(90, 0, 0), 0.01f));
    // The modules sit on the buggy.
    for (int i = 0; i < buggy->GetNumChildren(); ++i) {
      const VisObject3D_cl* child = buggy->GetChild(i);
      if (child && std::strncmp(child->GetObjectKey(), "prefabs/", 8) == 0)
        EXPECT_TRUE(child->GetPosition().isEqual(hkvVec3(5, 6, 7))) << child->GetObjectKey();
    }
    // The player component registered the buggy.
    VantelPlayer* player = playerOf(buggy);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->mPlayerNumber, c.player);
    EXPECT_EQ(manager.getPlayerEntity(c.player), buggy);
    EXPECT_TRUE(player->isTorvalenDecreaseSuspended());
    // Player 2 wears the textures of player 2.
    for (int i = 0; i < buggy->GetNumChildren(); ++i) {
      VisObject3D_cl* child = buggy->GetChild(i);
      if (child && std::strstr(child->GetObjectKey(), "bodies/"))
        EXPECT_EQ(shownTexture(static_cast<VisBaseEntity_cl*>(child)),
                  c.player == P1 ? "models/test/paint_player1.dds" : "models/test/paint_player2.dds");
    }
  }
  // The front ram belongs to its player.
  VantelBaseEntity* buggy2 = manager.getPlayerEntity(P2);
  VantelBaseEntity* ram = nullptr;
  for (int i = 0; i < buggy2->GetNumChildren(); ++i) {
    VisObject3D_cl* child = buggy2->GetChild(i);
    if (child && std::strstr(child->GetObjectKey(), "rams/"))
      ram = static_cast<VantelBaseEntity*>(child);
  }
  ASSERT_NE(ram, nullptr);
  VantelPlayerProperty* owner = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetProperty(ram->getCompoundInterface(), owner));
  EXPECT_EQ(owner->playerNumber, P2);
  EXPECT_TRUE(owner->belongsToPlayer);
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
}

TEST_F(PlayerSpawnTest, PreviewsAndFailures) {
  // Without the prefab: a bare entity with the modules and no player.
  VantelBaseEntity* preview = manager.spawnPlayerBuggy(hkvVec3(1, 2, 3), hkvVec3(0, 0, 0), P1, false, false);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(childKeys(preview).size(), 3u);
  EXPECT_EQ(playerOf(preview), nullptr);
  EXPECT_EQ(manager.getPlayerEntity(P1), nullptr);

  // A module whose prefab is missing is left out with a warning.
  PlayerGlobalState g;
  g.primaryWeaponId = 10;
  manager.setPlayerGlobalState(P1, g);
  std::filesystem::remove(data.file("prefabs/buggy/primary/spittingeve_2.vprefab"));
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  VantelBaseEntity* buggy = manager.spawnPlayerBuggy(hkvVec3(), hkvVec3(), P1, true, false);
  ASSERT_NE(buggy, nullptr);
  EXPECT_TRUE(capture.saw("spawnBuggyModule: Fehler beim Spawnen des Buggy Moduls: "
                          "prefabs/buggy/primary/spittingeve_2.vprefab"));

  // No buggy prefab: a warning and nothing.
  std::filesystem::remove(data.file("prefabs/buggy/buggy.vprefab"));
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  capture.clear();
  EXPECT_EQ(manager.spawnPlayerBuggy(hkvVec3(), hkvVec3(), P2, true, false), nullptr);
  EXPECT_TRUE(capture.saw("spawnPlayerBuggy: Fehler beim prefab Spawnen: prefabs/buggy/buggy.vprefab"));
  EXPECT_EQ(manager.getPlayerEntity(P2), nullptr);
  // Player numbers other than 0 and 1 spawn nothing.
  EXPECT_EQ(manager.spawnPlayerBuggy(hkvVec3(), hkvVec3(), PlayerNumber::NoPlayer, false, false), nullptr);
}

TEST_F(PlayerSpawnTest, RespawnKeepsHealthAndTorvalen) {
  VantelBaseEntity* old = manager.spawnPlayerBuggy(hkvVec3(), hkvVec3(), P1, true, false);
  ASSERT_NE(old, nullptr);
  manager.setPlayerHealth(P1, 0.25f);
  manager.setPlayerTorvalen(P1, 0.5f);
  manager.resetPlayer(hkvVec3(10, 0, 2), hkvVec3(45, 0, 0), P1);
  VantelBaseEntity* respawned = manager.getPlayerEntity(P1);
  ASSERT_NE(respawned, nullptr);
  EXPECT_NE(respawned, old);
  EXPECT_TRUE(old->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_EQ(playerOf(old), nullptr); // the old buggy's player left first
  EXPECT_TRUE(respawned->GetPosition().isEqual(hkvVec3(10, 0, 2)));
  VantelCompoundInterface* compound = respawned->getCompoundInterface();
  VantelDamageInfoProperty* info = nullptr;
  VantelTorvalenProperty* torvalen = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetProperty(compound, info));
  ASSERT_TRUE(VantelCompoundInterface::tryGetProperty(compound, torvalen));
  EXPECT_FLOAT_EQ(info->damage, info->maxDamage * 0.75f);
  EXPECT_FLOAT_EQ(torvalen->current, 30.0f);
  EXPECT_FALSE(playerOf(respawned)->isTorvalenDecreaseSuspended());

  // On a client the old buggy goes and nothing comes back.
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  manager.resetPlayer(hkvVec3(), hkvVec3(), P1);
  EXPECT_EQ(manager.getPlayerEntity(P1), nullptr);
  EXPECT_TRUE(respawned->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  // Other player numbers change nothing.
  manager.resetPlayer(hkvVec3(), hkvVec3(), PlayerNumber::NoPlayer);
}

TEST_F(PlayerSpawnTest, ScheduledResets) {
  // Off the track (no sectors here) a temporary death reset is refused.
  manager.scheduleTemporaryDeathReset(hkvVec3(1, 2, 3), P1);
  EXPECT_TRUE(capture.saw("Temporary Death Reset Position liegt nicht auf den Sektoren!"));
  EXPECT_EQ(manager.getPendingResetProgress(), -1.0f);
  // Two falls before the first respawn make both players pending.
  manager.scheduleTrackReset(0.3f, 4.0f, P2);
  EXPECT_EQ(manager.getPendingResetPlayer(), P2);
  EXPECT_EQ(manager.getResetCountdown(), 1.0f);
  manager.scheduleTrackReset(0.4f, 5.0f, P1);
  EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::Both);
  EXPECT_EQ(manager.getPendingResetProgress(), 0.4f);
  EXPECT_EQ(manager.getPendingResetHeight(), 5.0f);
}

// The buggy's own damageable attaches before the buggy becomes a player's;
// its maximum is still a player's: more on the easiest difficulty, less in
// two-player games, never an enemy's factors.
TEST_F(PlayerSpawnTest, ThePlayersBuggyHoldsAPlayersMaximumOnEveryDifficultyAndMode) {
  exportPrefab("prefabs/buggy/buggy.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="buggy" mesh="#box 2 3 1">
    <component class="VantelDamageable"><variable name="mMaxDamage" value="100"/></component>
    <object class="VisObject3D_cl" key="divu" position="0 0.3 1"/>
    <object class="VisObject3D_cl" key="derizu" position="0 -0.3 1"/>
  </object>
</prefab>)");
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  struct Case {
    int difficulty;
    bool twoPlayers;
    float maximum;
  };
  const Case cases[] = {
      {0, false, 150.0f}, {1, false, 100.0f}, {2, false, 100.0f},
      {0, true, 115.5f},  {1, true, 77.0f},   {2, true, 77.0f},
  };
  for (const Case& c : cases) {
    for (PlayerNumber::Enum player : {P1, P2}) {
      SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << ", two players " << c.twoPlayers
                                      << ", player " << player + 1);
      Vision::DeInitWorld();
      manager.setDifficulty(static_cast<Difficulty::Enum>(c.difficulty));
      if (c.twoPlayers)
        states.setState(VantelStates::Multiplayer);
      else
        states.unSetState(VantelStates::Multiplayer);
      VantelBaseEntity* buggy = manager.spawnPlayerBuggy(hkvVec3(), hkvVec3(), player, true, false);
      ASSERT_NE(buggy, nullptr);
      auto* damageable = buggy->Components().GetComponentOfType<VantelDamageable>();
      ASSERT_NE(damageable, nullptr);
      EXPECT_NEAR(damageable->mMaxDamage, c.maximum, 1e-3f);
      VantelDamageInfoProperty* info = nullptr;
      ASSERT_TRUE(VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), info));
      EXPECT_NEAR(info->maxDamage, c.maximum, 1e-3f);
      // The health the level state reports is a share of that maximum.
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
          buggy->getCompoundInterface())
          ->callTakeDamage(c.maximum * 0.5f, 5, 2);
      playerOf(buggy)->physicsStep(1.0f / 60.0f);
      EXPECT_NEAR(manager.getPlayerLevelState(player).healthFraction, 0.5f, 1e-5f);
    }
  }
}
