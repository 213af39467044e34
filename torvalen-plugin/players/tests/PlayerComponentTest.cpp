// The player component: torvalen drain, refill and the grace period, sharing,
// falls and deaths, the data blocks from the host, its archive; and the
// manager's tick rules that use it (falls below the death height, scheduled
// respawns, the drop-in request).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PlayerWorld.h"
#include "combat/VantelCollectable.h"
#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelDamageable.h"
#include "engine/actions/VActionManager.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VJoypad.h"
#include "engine/scene/VPrefabManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "players/VantelCollectableManager.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerDataObject.h"
#include "players/VantelTorvalenProperty.h"
#include "replication-plugin/DataBlockInfo.h"
#include "vehicles/VantelInputManager.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;
constexpr float kStep = 1.0f / 60.0f;

// Counts the player component's events and the die types its unit sees.
struct PlayerEvents : IVisCallbackHandler_cl, VantelOnDieInterface {
  PlayerEvents() {
    VantelPlayer::OnPlayerDied.RegisterCallback(this);
    VantelPlayer::OnPlayerDeathByZ.RegisterCallback(this);
    VantelPlayer::OnTorvalenShared.RegisterCallback(this);
  }
  ~PlayerEvents() override {
    VantelPlayer::OnPlayerDied.DeregisterCallback(this);
    VantelPlayer::OnPlayerDeathByZ.DeregisterCallback(this);
    VantelPlayer::OnTorvalenShared.DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (data->m_pSender == &VantelPlayer::OnPlayerDied)
      ++died;
    else if (data->m_pSender == &VantelPlayer::OnPlayerDeathByZ)
      ++deathByZ;
    else if (data->m_pSender == &VantelPlayer::OnTorvalenShared)
      shared.push_back(static_cast<VantelPlayerDataObject*>(data)->mValue);
  }
  void onDie(int dieType, int) override { dieTypes.push_back(dieType); }
  int died = 0, deathByZ = 0;
  std::vector<float> shared;
  std::vector<int> dieTypes;
};

// The live pick-ups of the world.
struct Pickups {
  static std::vector<VantelCollectable*> all() {
    std::vector<VantelCollectable*> out;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      if (auto* c = e ? e->Components().GetComponentOfType<VantelCollectable>() : nullptr)
        out.push_back(c);
    }
    return out;
  }
};

class PlayerComponentTest : public PlayerWorld {
protected:
  VantelBaseEntity* spawn(PlayerNumber::Enum p, const hkvVec3& at = hkvVec3()) {
    VantelBaseEntity* buggy = manager.spawnPlayerBuggy(at, hkvVec3(), p, true, false);
    EXPECT_NE(buggy, nullptr);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
        buggy->getCompoundInterface())
        ->listeners.AppendOnce(&events);
    return buggy;
  }
  static VantelPlayer* playerOf(VantelBaseEntity* buggy) {
    return static_cast<VantelPlayer*>(buggy->Components().GetComponentOfType(VantelPlayer::GetClassTypeId()));
  }
  // The body module riding on a buggy.
  static VisBaseEntity_cl* bodyOf(VantelBaseEntity* buggy) {
    for (int i = 0; i < buggy->GetNumChildren(); ++i) {
      VisObject3D_cl* child = buggy->GetChild(i);
      if (child && std::strstr(child->GetObjectKey(), "bodies/"))
        return static_cast<VisBaseEntity_cl*>(child);
    }
    return nullptr;
  }
  static VantelDamageInfoProperty* damageOf(VantelBaseEntity* buggy) {
    return VantelCompoundInterface::getOrCreateProperty<VantelDamageInfoProperty>(
        buggy->getCompoundInterface());
  }
  // A damageable of 100 on a buggy, as the game's buggy carries one.
  static VantelDamageable* addDamageable(VantelBaseEntity* buggy) {
    auto* d = new VantelDamageable();
    d->mMaxDamage = 100.0f;
    EXPECT_EQ(buggy->AddComponent(d), 1);
    return d;
  }
  static void hit(VantelBaseEntity* buggy, float amount) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
        buggy->getCompoundInterface())
        ->callTakeDamage(amount, 5, 2);
  }
  static void run(VantelPlayer* player, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
      player->physicsStep(kStep);
  }
  // Hands a data block to the component as the replication plug-in does.
  static void deliver(VantelBaseEntity* buggy, unsigned id, const RakNet::BitStream& payload) {
    DataBlockInfo info;
    info.m_pData = payload.GetData();
    info.m_iSize = payload.GetNumberOfBytesUsed();
    info.m_iBlockID = id;
    buggy->MessageFunction(VRAKNET_MSG_DATABLOCK, reinterpret_cast<intptr_t>(&info), 0);
  }

  PlayerEvents events;
};
} // namespace

TEST_F(PlayerComponentTest, TorvalenDrainsAndThePlayerDiesFiveSecondsAfterEmpty) {
  VantelBaseEntity* buggy = spawn(P1);
  VantelPlayer* player = playerOf(buggy);
  VantelTorvalenProperty* torvalen = player->getTorvalenProperty();
  EXPECT_EQ(torvalen->maximum, 60.0f);
  EXPECT_EQ(torvalen->current, 60.0f);
  // Suspended (as spawned) nothing drains.
  run(player, 2.0f);
  EXPECT_EQ(torvalen->current, 60.0f);

  manager.enableTorvalenDecrease();
  run(player, 30.0f);
  EXPECT_NEAR(torvalen->current, 30.0f, 0.01f);
  EXPECT_NEAR(manager.getPlayerLevelState(P1).torvalenFraction, 0.5f, 0.001f);
  run(player, 30.5f);
  EXPECT_EQ(torvalen->current, 0.0f);
  // A pick-up during the grace period re-arms the full five seconds.
  run(player, 4.0f);
  EXPECT_TRUE(player->isAlive());
  manager.addToTorvalen(P1, 1.0f);
  EXPECT_FLOAT_EQ(manager.getPlayerLevelState(P1).collectedTorvalen, 1.0f);
  run(player, 5.8f); // one second of torvalen, then the grace period again
  EXPECT_TRUE(player->isAlive());
  EXPECT_TRUE(events.dieTypes.empty());
  run(player, 0.4f);
  EXPECT_FALSE(player->isAlive());
  EXPECT_EQ(events.dieTypes, std::vector<int>{3});
  EXPECT_TRUE(manager.getPlayerLevelState(P1).isDead);
  EXPECT_EQ(events.died, 1);
  // Without a partner the wreck stays; running out of torvalen keeps its
  // colours.
  settle();
  EXPECT_FALSE(buggy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_EQ(shownTexture(bodyOf(buggy)), "models/test/paint_player1.dds");
}

// A shared torvalen goes out as the game's torvalen pick-up, which flies to
// the partner and pays the partner alone what the giver lost.
TEST_F(PlayerComponentTest, SharingPassesTorvalenToThePartner) {
  exportPrefab("prefabs/collectables/torvalen.vprefab",
               "<prefab><object class=\"VantelBaseEntity\" key=\"torvalen\" mesh=\"#box 0.2 0.2 0.2\">"
               "<component class=\"VantelCollectable\"><variable name=\"mStartWithRandomDir\" "
               "value=\"FALSE\"/></component></object></prefab>");
  VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
  VantelCollectableManager collectables;
  VantelCollectableManager::sGlobalManager = &collectables;
  VantelBaseEntity* a = spawn(P1, hkvVec3(0, 0, 0));
  VantelBaseEntity* b = spawn(P2, hkvVec3(12, 4, 0));
  VantelPlayer* giver = playerOf(a);
  VantelPlayer* partner = playerOf(b);
  partner->getTorvalenProperty()->current = 30.0f;
  VantelInputProperty* input = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetProperty(a->getCompoundInterface(), input));
  input->shareRequest = 1;
  // The game's steps: both players after physics, the pick-ups every tick.
  auto play = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
      giver->physicsStep(kStep);
      partner->physicsStep(kStep);
      collectables.tick(kStep);
      settle();
    }
  };
  // Only in a two-player game.
  play(1.0f);
  EXPECT_TRUE(events.shared.empty());
  EXPECT_TRUE(Pickups::all().empty());
  states.setState(VantelStates::Multiplayer);
  play(0.65f);
  input->shareRequest = 0;
  // The first share after the start delay of 0.1 s, then every 0.15 s.
  EXPECT_EQ(events.shared, (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f}));
  EXPECT_FLOAT_EQ(giver->getTorvalenProperty()->current, 54.0f);
  // Each pick-up carries its share to the partner, thrown towards it.
  std::vector<VantelCollectable*> flying = Pickups::all();
  ASSERT_FALSE(flying.empty());
  for (VantelCollectable* c : flying) {
    EXPECT_EQ(c->mCollectedByPlayer, P2);
    EXPECT_FLOAT_EQ(c->mTorvalen, 1.5f);
  }
  play(3.0f);
  EXPECT_TRUE(Pickups::all().empty());
  // Not doubled although the partner lives: shared torvalen is the partner's.
  EXPECT_FLOAT_EQ(partner->getTorvalenProperty()->current, 36.0f);
  EXPECT_FLOAT_EQ(manager.getPlayerLevelState(P2).collectedTorvalen, 6.0f);
  EXPECT_FLOAT_EQ(giver->getTorvalenProperty()->current, 54.0f);
  EXPECT_FLOAT_EQ(manager.getPlayerLevelState(P1).collectedTorvalen, 0.0f);

  // Exactly the share amount is not enough.
  input->shareRequest = 1;
  giver->getTorvalenProperty()->current = 1.5f;
  play(1.0f);
  EXPECT_EQ(events.shared.size(), 4u);
  // Nothing is passed to a dead partner.
  giver->getTorvalenProperty()->current = 30.0f;
  manager.setPlayerDead(P2, true);
  play(1.0f);
  EXPECT_EQ(events.shared.size(), 4u);
  VantelCollectableManager::sGlobalManager = nullptr;
}

TEST_F(PlayerComponentTest, FallsBelowTheDeathHeight) {
  struct Case {
    const char* name;
    float z, maxDamage, damage;
    bool deadBefore;
    // The results' continue completes the level after the first tick; a
    // second tick follows.
    bool levelCompletes;
    // Expected:
    bool temporarilyDead, dead;
    float damageAfter;
    std::vector<int> dieTypes;
    int deathByZ, died;
  };
  const Case cases[] = {
      {"above the death height", -24.0f, 150, 40, false, false, false, false, 40, {}, 0, 0},
      {"survivable penalty", -30.0f, 150, 40, false, false, true, false, 140, {4}, 1, 0},
      {"penalty kills", -30.0f, 150, 60, false, false, false, true, 150, {2}, 1, 1},
      {"already dead", -30.0f, 150, 40, true, false, false, true, 40, {}, 0, 0},
      // The completed level's states start the next level alive and at no
      // checkpoint; the wreck below the death height is no new fall.
      {"the wreck of a fatal fall, level completed",
       -30.0f,
       150,
       60,
       false,
       true,
       false,
       false,
       150,
       {2},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vision::DeInitWorld();
    manager.resetLevelstates();
    events.died = events.deathByZ = 0;
    events.dieTypes.clear();
    VantelBaseEntity* buggy = spawn(P1);
    damageOf(buggy)->maxDamage = c.maxDamage;
    damageOf(buggy)->damage = c.damage;
    manager.setPlayerDead(P1, c.deadBefore);
    manager.setProgress(0.25f, 0.25f);
    buggy->SetPosition(hkvVec3(0, 0, c.z));
    manager.tick(kStep);
    if (c.levelCompletes) {
      // What the results screen's continue fires.
      VantelLevelCompleteCallbackDataObject results(&Vantel::VantelLevelCompleteCallback);
      results.levelId = manager.getCurrentLevelID();
      results.time = 40.0f;
      Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&results);
      manager.tick(kStep);
    }
    VantelPlayer* player = playerOf(buggy);
    EXPECT_EQ(player->isTemporarilyDead(), c.temporarilyDead);
    EXPECT_EQ(manager.getPlayerLevelState(P1).isDead, c.dead);
    EXPECT_FLOAT_EQ(damageOf(buggy)->damage, c.damageAfter);
    EXPECT_EQ(events.dieTypes, c.dieTypes);
    EXPECT_EQ(events.deathByZ, c.deathByZ);
    EXPECT_EQ(events.died, c.died);
    if (c.temporarilyDead) {
      EXPECT_FLOAT_EQ(manager.getPlayerLevelState(P1).healthFraction, 1.0f - 140.0f / 150.0f);
      EXPECT_EQ(manager.getPendingResetPlayer(), P1);
      EXPECT_EQ(manager.getPendingResetProgress(), 0.25f);
      EXPECT_EQ(manager.getPendingResetHeight(), 3.0f);
      // The next tick does not handle the same fall again.
      manager.tick(kStep);
      EXPECT_EQ(events.deathByZ, 1);
    }
    if (c.died && !c.levelCompletes)
      EXPECT_EQ(manager.getPlayerLevelState(P1).healthFraction, 0.0f);
    manager.setPlayerDead(P1, false);
    manager.setProgress(0.0f, 0.0f);
    // Let a scheduled respawn happen so that the next case starts clean.
    for (int i = 0; i < 70; ++i)
      manager.tick(kStep);
  }
}

TEST_F(PlayerComponentTest, ScheduledRespawnWaitsOneSecond) {
  VantelBaseEntity* buggy = spawn(P1);
  damageOf(buggy)->maxDamage = 150.0f;
  manager.setPlayerTorvalen(P1, 0.5f);
  buggy->SetPosition(hkvVec3(0, 0, -40));
  manager.tick(kStep);
  ASSERT_TRUE(playerOf(buggy)->isTemporarilyDead());
  for (int i = 0; i < 60; ++i) {
    manager.tick(kStep);
    ASSERT_EQ(manager.getPlayerEntity(P1), buggy) << i;
  }
  manager.tick(kStep);
  manager.tick(kStep);
  VantelBaseEntity* respawned = manager.getPlayerEntity(P1);
  ASSERT_NE(respawned, nullptr);
  EXPECT_NE(respawned, buggy);
  EXPECT_FLOAT_EQ(respawned->GetPosition().z, 3.0f); // the respawn height
  EXPECT_FLOAT_EQ(damageOf(respawned)->damage, 100.0f * (1.0f - (1.0f - 100.0f / 150.0f)));
  EXPECT_FLOAT_EQ(playerOf(respawned)->getTorvalenProperty()->current, 30.0f);
  EXPECT_FALSE(playerOf(respawned)->isTemporarilyDead());
  EXPECT_FALSE(playerOf(respawned)->isTorvalenDecreaseSuspended());
  EXPECT_EQ(manager.getPendingResetProgress(), -1.0f);
  EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::NoPlayer);
}

TEST_F(PlayerComponentTest, CoopRespawnBesideThePartner) {
  states.setState(VantelStates::Multiplayer);
  VantelBaseEntity* fallen = spawn(P1);
  VantelBaseEntity* partner = spawn(P2, hkvVec3(40, 50, 2));
  partner->SetOrientation(hkvVec3(-60, 0, 0));
  // The partner drives on the road (along +x), 30 degrees off its heading.
  sectors.appendSector(hkvVec2(0, 45), hkvVec2(100, 45), hkvVec2(100, 55), hkvVec2(0, 55));
  damageOf(fallen)->maxDamage = 150.0f;
  fallen->SetPosition(hkvVec3(0, 0, -40));
  for (int i = 0; i < 62; ++i) {
    playerOf(partner)->physicsStep(kStep);
    manager.tick(kStep);
  }
  VantelBaseEntity* respawned = manager.getPlayerEntity(P1);
  ASSERT_NE(respawned, fallen);
  ASSERT_NE(respawned, nullptr);
  EXPECT_TRUE(respawned->GetPosition().isEqual(hkvVec3(40, 50, 2)));
  EXPECT_TRUE(respawned->GetOrientation().isEqual(hkvVec3(-60, 0, 0), 0.01f));
  EXPECT_EQ(manager.getPlayerEntity(P2), partner);
}

TEST_F(PlayerComponentTest, DeathWithAPartnerRemovesTheBuggy) {
  VantelBaseEntity* a = spawn(P1);
  VantelBaseEntity* b = spawn(P2, hkvVec3(5, 0, 0));
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(a->getCompoundInterface())
      ->callOnDie(1, 0);
  EXPECT_TRUE(a->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_TRUE(manager.getPlayerLevelState(P1).isDead);
  // The last one standing stays as a wreck.
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(b->getCompoundInterface())
      ->callOnDie(1, 0);
  EXPECT_FALSE(b->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_EQ(shownTexture(bodyOf(b)), "models/test/paint_player2_dead.dds");
  EXPECT_EQ(events.died, 2);
}

TEST_F(PlayerComponentTest, DataBlocksFromTheHost) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* buggy = spawn(P1);
  VantelPlayer* player = playerOf(buggy);
  damageOf(buggy)->maxDamage = 150.0f;
  // A client does not change torvalen itself...
  player->changeTorvalen(-10.0f);
  EXPECT_EQ(player->getTorvalenProperty()->current, 60.0f);
  // ... it takes the host's value, clipped to its maximum.
  struct TorvalenCase {
    float sent, kept;
  };
  for (const TorvalenCase& c : {TorvalenCase{12.5f, 12.5f}, TorvalenCase{75.0f, 60.0f}}) {
    RakNet::BitStream block;
    block.Write(c.sent);
    deliver(buggy, NetworkDataBlock::TorvalenValue, block);
    EXPECT_EQ(player->getTorvalenProperty()->current, c.kept);
  }
  // A fall on the track as the host saw it.
  RakNet::BitStream fall;
  fall.Write(100.0f);
  fall.Write(0.5f);
  fall.Write(6.0f);
  deliver(buggy, NetworkDataBlock::FellBelowWorldOnSector, fall);
  EXPECT_TRUE(player->isTemporarilyDead());
  EXPECT_FLOAT_EQ(damageOf(buggy)->damage, 100.0f);
  EXPECT_EQ(manager.getPendingResetHeight(), 6.0f);
  // Short blocks are refused.
  RakNet::BitStream shortBlock;
  shortBlock.Write(1.0f);
  deliver(buggy, NetworkDataBlock::FellBelowWorld, shortBlock);
  EXPECT_TRUE(capture.saw("data block 601 has 4 bytes"));
  // The client's own checks and falls change nothing.
  player->fallBelowDeathHeight(100.0f, 0.1f, 1.0f);
  EXPECT_FLOAT_EQ(damageOf(buggy)->damage, 100.0f);
}

TEST_F(PlayerComponentTest, ArchiveAndAttachRules) {
  VantelPlayer written;
  written.mPlayerNumber = P2;
  const std::vector<unsigned char> bytes = archiveBytes([&](VArchive& ar) { written.Serialize(ar); });
  VantelPlayer read;
  ASSERT_TRUE(readArchive(bytes, [&](VArchive& ar) { read.Serialize(ar); }));
  EXPECT_EQ(read.mPlayerNumber, P2);

  // A player number other than 1 and 2 is a damaged archive.
  std::vector<unsigned char> bad = bytes;
  bad[bad.size() - 4] = 7;
  VantelPlayer refused;
  EXPECT_FALSE(readArchive(bad, [&](VArchive& ar) { refused.Serialize(ar); }));
  EXPECT_EQ(refused.mPlayerNumber, P1);
  EXPECT_TRUE(capture.saw("player number 7"));
  // Another version is fatal.
  std::vector<unsigned char> old = bytes;
  old[old.size() - 5] = 1;
  VantelPlayer stale;
  EXPECT_FALSE(readArchive(old, [&](VArchive& ar) { stale.Serialize(ar); }));
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden einer VantelPlayer Komponente!"));

  // One per game entity, and only there.
  VantelBaseEntity* buggy = spawn(P1);
  VString error;
  VantelPlayer second;
  EXPECT_FALSE(second.CanAttachToObject(buggy, error));
  EXPECT_STREQ(error.AsChar(), "Only one VantelPlayer can be attached to a VantelBaseEntity");
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  EXPECT_FALSE(second.CanAttachToObject(plain, error));
  EXPECT_STREQ(error.AsChar(), "VantelPlayer can only be attached to VantelBaseEntity");
}

// The second player's request raises the drop-in question only into a
// running single-player level: never over the title, the menus or the hub
// (where the same key press would answer a menu and the question at once),
// nor where the join could not happen.
TEST_F(PlayerComponentTest, DropInRequest) {
  VantelInputManager input;
  VantelInputManager::sGlobalManager = &input;
  using S = VantelStates;
  const VantelGlobalStates level{S::InGame, S::SinglePlayer};
  struct Case {
    const char* what;
    VantelGlobalStates states;
    float dropIn = 1.0f;
    bool inEditor = false;
    VNetType_e net = VNT_None;
    bool buggy = true;
    bool pad = true;
    bool raised = false;
  };
  // Player 1's buggy comes after the first case.
  const Case cases[] = {
      {"no buggy yet", level, 1.0f, false, VNT_None, false},
      {"a running level", level, 1.0f, false, VNT_None, true, true, true},
      {"no request", level, 0.0f},
      {"in the editor", level, 1.0f, true},
      {"a network client", level, 1.0f, false, VNT_Client},
      {"the title", {S::Mainmenu, S::PressStart}},
      {"the main menu", {S::Mainmenu}},
      {"the hub", {S::ShopKeeperLevel, S::SinglePlayer, S::ChillOutArea}},
      {"a loading level", {S::InGame, S::SinglePlayer, S::Loading}},
      {"the level's start", {S::InGame, S::SinglePlayer, S::PressStart}},
      {"the pause menu", {S::InGame, S::SinglePlayer, S::MenuVisible}},
      {"the results", {S::InGame, S::SinglePlayer, S::LevelComplete}},
      {"a two-player level", {S::InGame, S::Multiplayer}},
      {"no pad for player 1", level, 1.0f, false, VNT_None, true, false},
  };
  for (const Case& c : cases) {
    states.resetStates(c.states);
    if (c.buggy && !manager.getPlayerEntity(P1))
      spawn(P1);
    VInputDeviceManagerPC::GetPad(0).setConnected(c.pad);
    VInputDeviceManagerPC::GetPad(0).latchFrame();
    input.blocks[0].dropIn = c.dropIn;
    Vision::Editor.SetInEditor(c.inEditor);
    VRakNetManager::GlobalManager().SetNetType(c.net);
    manager.tick(kStep);
    EXPECT_EQ(states.isStateSet(S::DropIn), c.raised) << c.what;
  }
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  VInputDeviceManagerPC::GetPad(0).setConnected(false);
  VInputDeviceManagerPC::GetPad(0).latchFrame();
  Vision::Editor.SetInEditor(false);
  VantelInputManager::sGlobalManager = nullptr;
}

TEST_F(PlayerComponentTest, SecondPlayerJoinsBesideTheFirst) {
  levels.levels.resize(3);
  levels.levels[1].balancingBuggyId = 1;
  levels.levels[1].balancingRamId = 105;
  levels.levels[1].balancingPrimaryId = 10;
  levels.levels[1].balancingSecondaryId = 999;
  levels.levels[1].goldBudget = 1000;
  manager.setCurrentLevelID(1);
  VJoypad& pad = VInputDeviceManagerPC::GetPad(0);
  // Nothing without player 1 or without an active pad.
  pad.setConnected(false);
  pad.latchFrame();
  manager.joinSecondPlayer();
  VantelBaseEntity* first = spawn(P1, hkvVec3(20, 0, 1));
  manager.joinSecondPlayer();
  EXPECT_EQ(manager.getPlayerEntity(P2), nullptr);
  EXPECT_FALSE(manager.hasSecondPlayerJoined());

  pad.setConnected(true);
  pad.latchFrame();
  manager.enableTorvalenDecrease();
  manager.setPlayerTrackPosition(P1, first->GetPosition(), hkvVec3(0, 1, 0), 0.1f, 0.7f);
  manager.joinSecondPlayer();
  VantelBaseEntity* second = manager.getPlayerEntity(P2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->GetPosition().isEqual(hkvVec3(16, 0, 1))); // towards the other side of the track
  EXPECT_TRUE(manager.hasSecondPlayerJoined());
  EXPECT_EQ(manager.getPlayerGlobalState(P2).gold, 300);
  EXPECT_EQ(manager.getPlayerGlobalState(P2).primaryWeaponId, 10u);
  EXPECT_FALSE(playerOf(second)->isTorvalenDecreaseSuspended());
  // Only once.
  manager.joinSecondPlayer();
  EXPECT_EQ(manager.getPlayerEntity(P2), second);
  pad.setConnected(false);
  pad.latchFrame();
}

TEST_F(PlayerComponentTest, DevelopmentCheats) {
  VantelBaseEntity* a = spawn(P1);
  VantelBaseEntity* b = spawn(P2, hkvVec3(5, 0, 0));
  manager.enableTorvalenDecrease();
  playerOf(a)->getTorvalenProperty()->current = 10.0f;
  VActionManager* console = Vision::GetActionManager();
  console->clearOutput();
  manager.toggleCheatTorvalen();
  EXPECT_TRUE(playerOf(a)->isTorvalenDecreaseSuspended());
  EXPECT_TRUE(playerOf(b)->isTorvalenDecreaseSuspended());
  EXPECT_EQ(playerOf(a)->getTorvalenProperty()->current, 60.0f);
  manager.toggleCheatTorvalen();
  EXPECT_FALSE(playerOf(a)->isTorvalenDecreaseSuspended());
  // Invincible: hits on the buggy's damageable land no damage until the
  // cheat is switched off again.
  VantelDamageable* damageables[2] = {addDamageable(a), addDamageable(b)};
  manager.toggleCheatInvincible();
  for (VantelBaseEntity* buggy : {a, b}) {
    EXPECT_FALSE(damageOf(buggy)->canTakeDamage);
    hit(buggy, 30.0f);
    EXPECT_FLOAT_EQ(damageOf(buggy)->damage, 0.0f);
  }
  EXPECT_FALSE(damageables[0]->canTakeDamage());
  manager.toggleCheatInvincible();
  for (VantelBaseEntity* buggy : {a, b}) {
    EXPECT_TRUE(damageOf(buggy)->canTakeDamage);
    hit(buggy, 30.0f);
    EXPECT_FLOAT_EQ(damageOf(buggy)->damage, 30.0f);
  }
  EXPECT_TRUE(damageables[1]->canTakeDamage());
  EXPECT_EQ(console->getOutput(),
            (std::vector<std::string>{
                "unlimited torvalen for player 1 is ON", "unlimited torvalen for player 2 is ON",
                "unlimited Torvalen for player 1 is OFF", "unlimited Torvalen for player 2 is OFF",
                "invincible for player 1 is ON", "invincible for player 2 is ON",
                "invincible for player 1 is OFF", "invincible for player 2 is OFF"}));
}

// Health and torvalen from pick-ups and scripts reach the named player's
// buggy, or both with PlayerNumber::Both; a player without a buggy is
// skipped and collects nothing.
TEST_F(PlayerComponentTest, HealthAndTorvalenAdditionsReachTheNamedBuggies) {
  struct Case {
    const char* what;
    PlayerNumber::Enum to;
    bool secondBuggy;
    // Expected damage, torvalen and collected totals of players 1 and 2.
    float damage[2], torvalen[2], collectedHealth[2], collectedTorvalen[2];
  };
  const Case cases[] = {
      {"player 1", P1, true, {30, 50}, {25, 20}, {20, 0}, {5, 0}},
      {"player 2", P2, true, {50, 30}, {20, 25}, {0, 20}, {0, 5}},
      {"both", PlayerNumber::Both, true, {30, 30}, {25, 25}, {20, 20}, {5, 5}},
      {"both without player 2's buggy", PlayerNumber::Both, false, {30, 0}, {25, 0}, {20, 0}, {5, 0}},
      {"player 2 without a buggy", P2, false, {50, 0}, {20, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vision::DeInitWorld();
    manager.resetLevelstates();
    VantelBaseEntity* buggies[2] = {spawn(P1), c.secondBuggy ? spawn(P2, hkvVec3(5, 0, 0)) : nullptr};
    for (VantelBaseEntity* buggy : buggies) {
      if (!buggy)
        continue;
      addDamageable(buggy);
      hit(buggy, 50.0f);
      playerOf(buggy)->getTorvalenProperty()->current = 20.0f;
    }
    manager.addToHealth(c.to, 20.0f);
    manager.addToTorvalen(c.to, 5.0f);
    for (int p = 0; p < 2; ++p) {
      const PlayerLevelState& state = manager.getPlayerLevelState(static_cast<PlayerNumber::Enum>(p));
      if (buggies[p]) {
        EXPECT_FLOAT_EQ(damageOf(buggies[p])->damage, c.damage[p]) << p;
        EXPECT_FLOAT_EQ(playerOf(buggies[p])->getTorvalenProperty()->current, c.torvalen[p]) << p;
      }
      EXPECT_FLOAT_EQ(state.collectedHealth, c.collectedHealth[p]) << p;
      EXPECT_FLOAT_EQ(state.collectedTorvalen, c.collectedTorvalen[p]) << p;
    }
  }
}
