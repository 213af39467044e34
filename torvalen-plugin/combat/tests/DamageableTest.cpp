// The damage model: type filters, difficulty and mode scaling, the death at
// the maximum (reported once), healing, percent events, the client's data
// blocks and the archive.
#include <lua.hpp>

#include "CombatWorld.h"
#include "combat/DamageType.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "replication-plugin/VRakNetManager.h"
#include "scripting/VantelLUAEvent.h"

namespace {

class DamageableTest : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    // Difficulty and the multiplayer state are read through these global managers, so they must be
    // set before any damageable is added.
    VantelStateMachine::sGlobalManager = &states;
    VantelPlayerManager::sGlobalManager = &players;
  }
  void TearDown() override {
    // The network type is reset here too, because a failing ASSERT in a client test would skip
    // that test's own reset and leave client mode on for the next test.
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    VantelStateMachine::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    CombatWorld::TearDown();
  }
  // A unit with a damageable and a death log among its on-die listeners.
  VantelDamageable* unit(float maxDamage, int mask = 31) {
    // Each call replaces e with a new entity, while earlier units stay in the world. The one death
    // log is appended to every unit, so its count is shared within a test.
    e = entity(hkvVec3());
    VantelDamageable* d = damageable(e, maxDamage, mask);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(e->getCompoundInterface())
        ->listeners.AppendOnce(&deaths);
    return d;
  }
  void hit(float amount, int type = DamageType::Any, int source = 2) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
        e->getCompoundInterface())
        ->callTakeDamage(amount, type, source);
  }

  VantelStateMachine states;
  VantelPlayerManager players;
  VantelBaseEntity* e = nullptr;
  DeathLog deaths;
};

} // namespace

TEST_F(DamageableTest, TheMaskFiltersRamShotAndZoneButNeverAny) {
  struct Case {
    int mask;
    int type;
    bool counts;
  };
  // The cases put Ram on bit 1, Shot on bit 2 and Zone on bit 4. Any counts even with mask 0. Mask
  // 3 lets Zone through nowhere, and 32 | 2 lacks the Ram bit.
  const Case cases[] = {
      {0, DamageType::Ram, false},  {0, DamageType::Shot, false}, {0, DamageType::Zone, false},
      {0, DamageType::Any, true},   {1, DamageType::Ram, true},   {1, DamageType::Shot, false},
      {2, DamageType::Shot, true},  {2, DamageType::Zone, false}, {4, DamageType::Zone, true},
      {3, DamageType::Zone, false}, {15, DamageType::Ram, true},  {32 | 2, DamageType::Ram, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " type " << c.type);
    VantelDamageable* d = unit(100.0f, c.mask);
    hit(10.0f, c.type);
    // Each case builds a fresh unit, so the 10 damage is checked against a zero total.
    EXPECT_FLOAT_EQ(info(e)->damage, c.counts ? 10.0f : 0.0f);
    EXPECT_FLOAT_EQ(d->getDamage(), c.counts ? 10.0f : 0.0f);
  }
}

TEST_F(DamageableTest, MaximumIsScaledByDifficultyModeAndKindOfUnit) {
  struct Case {
    bool playerBuggy;
    Difficulty::Enum difficulty;
    bool multiplayer;
    BOOL multiplayerFactor;
    float factor;
  };
  const auto easy = static_cast<Difficulty::Enum>(0);
  const auto normal = static_cast<Difficulty::Enum>(1);
  // Factors multiply: a player's buggy on easy in multiplayer gets 1.5 × 0.77 = 1.155, and an
  // enemy on easy in multiplayer gets 0.77 × 1.75 = 1.3475. With the multiplayer factor off, the
  // expected factors are 0.77 for the buggy and 1.0 for the enemy.
  const Case cases[] = {
      {true, easy, false, TRUE, 1.5f},    {true, easy, true, TRUE, 1.155f},
      {true, normal, true, FALSE, 0.77f}, {true, normal, false, TRUE, 1.0f},
      {false, easy, true, TRUE, 1.3475f}, {false, normal, true, TRUE, 1.75f},
      {false, easy, false, TRUE, 0.77f},  {false, easy, true, FALSE, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.playerBuggy << " difficulty " << c.difficulty << " mp "
                                    << c.multiplayer << " factor " << c.multiplayerFactor);
    players.setDifficulty(c.difficulty);
    if (c.multiplayer)
      states.setState(VantelStates::Multiplayer);
    else
      states.unSetState(VantelStates::Multiplayer);
    e = entity(hkvVec3());
    if (c.playerBuggy) {
      auto* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(
          VantelBaseEntity::findOrCreateCompoundInterface(e));
      // The player property is set before AddComponent because the scaled maximum is already
      // checked right after the add.
      p->belongsToPlayer = true;
    }
    auto* d = new VantelDamageable();
    d->mMaxDamage = 200.0f;
    d->mApplyMultiplayerDamageFactor = c.multiplayerFactor;
    ASSERT_EQ(e->AddComponent(d), 1);
    EXPECT_NEAR(d->mMaxDamage, 200.0f * c.factor, 0.01f);
    EXPECT_NEAR(info(e)->maxDamage, 200.0f * c.factor, 0.01f);
  }
}

TEST_F(DamageableTest, ReachingTheMaximumKillsOnceAndTheTotalNeverExceedsIt) {
  VantelDamageable* d = unit(50.0f);
  // The death comes with the hit that reaches exactly 50, and it reports that hit's type and
  // source (Shot, 1). Later hits and triggerDie add no second report, and the total stays at 50.
  hit(30.0f, DamageType::Shot, 1);
  EXPECT_EQ(deaths.count, 0);
  hit(20.0f, DamageType::Shot, 1); // exactly the maximum
  EXPECT_EQ(deaths.count, 1);
  EXPECT_EQ(deaths.lastType, DamageType::Shot);
  EXPECT_EQ(deaths.lastSource, 1);
  EXPECT_TRUE(d->isDead());
  hit(40.0f);
  hit(40.0f);
  d->triggerDie();
  EXPECT_EQ(deaths.count, 1);
  EXPECT_FLOAT_EQ(info(e)->damage, 50.0f);
}

TEST_F(DamageableTest, WithoutTheDieEventTheUnitSticksAtTheMaximum) {
  VantelDamageable* d = unit(50.0f);
  d->mTriggerDieEvent = FALSE;
  // Four hits of 30 would total 120, but with the die event off the total stops at 50 and the unit
  // is not dead.
  for (int i = 0; i < 4; ++i)
    hit(30.0f);
  EXPECT_EQ(deaths.count, 0);
  EXPECT_FALSE(d->isDead());
  EXPECT_FLOAT_EQ(info(e)->damage, 50.0f);
  // The script's death still comes through.
  d->triggerDie();
  EXPECT_EQ(deaths.count, 1);
  EXPECT_EQ(deaths.lastType, DamageType::Any);
}

TEST_F(DamageableTest, HealingLowersTheDamageDownToZeroOnly) {
  struct Case {
    float taken, healed, left;
  };
  // Healing clamps at zero: 40 − 100 leaves 0. With the die event off, a unit at 100 keeps 100
  // after a heal of 0.
  const Case cases[] = {{40, 10, 30}, {40, 40, 0}, {40, 100, 0}, {0, 5, 0}, {100, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.taken << " - " << c.healed);
    VantelDamageable* d = unit(100.0f);
    d->mTriggerDieEvent = FALSE;
    hit(c.taken);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
        e->getCompoundInterface())
        ->callHeal(c.healed);
    EXPECT_FLOAT_EQ(info(e)->damage, c.left);
  }
}

TEST_F(DamageableTest, SwitchedOffUnitsTakeNoDamage) {
  VantelDamageable* d = unit(100.0f);
  // Switching damage off is mirrored into the damage info property, which hits then leave
  // untouched.
  d->setCanNotTakeDamage();
  EXPECT_FALSE(info(e)->canTakeDamage);
  hit(30.0f);
  EXPECT_FLOAT_EQ(info(e)->damage, 0.0f);
  d->setCanTakeDamage();
  hit(30.0f);
  EXPECT_FLOAT_EQ(info(e)->damage, 30.0f);
}

TEST_F(DamageableTest, APercentEventFiresOnceAfterTheDeathAndAHealReArmsIt) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  ASSERT_EQ(luaL_dostring(L, "fired = 0 function half() fired = fired + 1 end"), 0);
  auto fired = [L] {
    lua_getglobal(L, "fired");
    const int n = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return n;
  };
  VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
  // andThen takes the Lua function from the top of the stack, and the pop afterwards rebalances
  // the stack.
  lua_getglobal(L, "half");
  event->andThen(L);
  lua_pop(L, 1);

  VantelDamageable* d = unit(100.0f);
  d->mTriggerDieEvent = FALSE;
  // The event sits at 50 % of 100. A hit of 49 stays below it, 50 fires it, and 60 does not fire
  // again. Healing back to exactly 50 re-arms it, so 51 fires a second time.
  d->addDamageEvent(50.0f, event);
  hit(49.0f);
  EXPECT_EQ(fired(), 0);
  hit(1.0f); // fraction 0.5
  EXPECT_EQ(fired(), 1);
  hit(10.0f);
  EXPECT_EQ(fired(), 1);
  d->heal(10.0f); // back to exactly 0.5: armed again
  hit(1.0f);
  EXPECT_EQ(fired(), 2);
  // The test's event reference and the damageable are released before lua_close closes the state
  // that holds the event's function.
  event = nullptr;
  e->RemoveComponent(d);
  lua_close(L);
}

TEST_F(DamageableTest, TheClientAppliesTheHostsBlocksAndIgnoresShortOnes) {
  VantelDamageable* d = unit(100.0f);
  // The block holds an int32 type, an int32 source and a float total, 12 bytes in all. The total
  // replaces the damage rather than adding to it.
  auto block = [](std::int32_t type, std::int32_t source, float total) {
    RakNet::BitStream s;
    s.Write(type);
    s.Write(source);
    s.Write(total);
    return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
  };
  std::vector<unsigned char> state = block(DamageType::Shot, 0, 60.0f);
  ASSERT_EQ(state.size(), 12u);
  d->handleDataBlock(NetworkDataBlock::DamageState, state.data(), 12);
  EXPECT_FLOAT_EQ(info(e)->damage, 60.0f);
  EXPECT_EQ(deaths.count, 0);

  // Passing one byte fewer than the 12 logs the block and its length and leaves the damage at 60.
  d->handleDataBlock(NetworkDataBlock::DamageState, state.data(), 11);
  EXPECT_TRUE(capture.saw("data block 500 has 11 bytes"));
  EXPECT_FLOAT_EQ(info(e)->damage, 60.0f);

  // A total of 100 reaches the maximum, so the host's block kills the unit and reports its source,
  // 1.
  std::vector<unsigned char> killing = block(DamageType::Shot, 1, 100.0f);
  d->handleDataBlock(NetworkDataBlock::DamageState, killing.data(), 12);
  EXPECT_EQ(deaths.count, 1);
  EXPECT_EQ(deaths.lastSource, 1);

  RakNet::BitStream heal;
  heal.Write(30.0f);
  // A Heal block carries a single float, so 100 − 30 leaves 70.
  d->handleDataBlock(NetworkDataBlock::Heal, heal.GetData(), heal.GetNumberOfBytesUsed());
  EXPECT_FLOAT_EQ(info(e)->damage, 70.0f);
}

TEST_F(DamageableTest, AnOlderArchiveLoadsWithTheMultiplayerFactorOn) {
  VantelDamageable written;
  written.mMaxDamage = 80.0f;
  written.mDamageBitmaskSetting = 2;
  written.mApplyMultiplayerDamageFactor = FALSE;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    written.Serialize(ar);
    ar.Close();
  }
  std::vector<unsigned char> bytes = out.TakeData();
  VMemoryOutStream baseOut;
  {
    VArchive ar(&baseOut);
    VantelDamageable plain;
    plain.IVObjectComponent::Serialize(ar);
    ar.Close();
  }
  // The base component writes first, so its size gives the offset of the damageable's version
  // byte, which is 5 here.
  const std::size_t versionAt = baseOut.GetSize();
  ASSERT_EQ(bytes[versionAt], 5);

  auto load = [](const std::vector<unsigned char>& data, VantelDamageable& into) {
    VMemoryInStream in(data.data(), data.size());
    VArchive ar(&in);
    into.Serialize(ar);
    return !ar.hasError();
  };
  VantelDamageable current;
  ASSERT_TRUE(load(bytes, current));
  EXPECT_FLOAT_EQ(current.mMaxDamage, 80.0f);
  EXPECT_EQ(current.getDamageMask(), 2);
  EXPECT_FALSE(current.mApplyMultiplayerDamageFactor);

  // Dropping the last 4 bytes and marking the data as version 4 gives the older layout. That
  // layout loads with the multiplayer factor on, although the written unit had it off.
  bytes[versionAt] = 4;
  bytes.resize(bytes.size() - 4);
  VantelDamageable old;
  ASSERT_TRUE(load(bytes, old));
  EXPECT_FLOAT_EQ(old.mMaxDamage, 80.0f);
  EXPECT_TRUE(old.mApplyMultiplayerDamageFactor);

  // Six more bytes cut into the remaining fields, so the load reports an error and the test
  // expects mMaxDamage to read 0.
  bytes.resize(bytes.size() - 6); // cut inside the fields
  VantelDamageable cut;
  EXPECT_FALSE(load(bytes, cut));
  EXPECT_FLOAT_EQ(cut.mMaxDamage, 0.0f);
}

// On the client a networked unit changes health only through the host's
// blocks: its first hit switches it off; a unit of the client's own takes
// damage as usual.
TEST_F(DamageableTest, OnTheClientNetworkedUnitsIgnoreLocalDamage) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelDamageable* networked = unit(100.0f);
  // With the network view the unit counts as networked on the client. Its first local hit is
  // dropped and also switches damage off, both on the component and in the info property.
  ASSERT_EQ(e->AddComponent(new VantelNetworkView()), 1);
  hit(30.0f);
  EXPECT_FLOAT_EQ(info(e)->damage, 0.0f);
  EXPECT_FALSE(networked->canTakeDamage());
  EXPECT_FALSE(info(e)->canTakeDamage);

  // This unit has no network view, so in client mode the local 30 damage still counts. A local
  // heal leaves it at 30.
  unit(100.0f);
  hit(30.0f);
  EXPECT_FLOAT_EQ(info(e)->damage, 30.0f);
  // Healing is the host's business too.
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
      e->getCompoundInterface())
      ->callHeal(10.0f);
  EXPECT_FLOAT_EQ(info(e)->damage, 30.0f);
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
}
