// Achievements and statistics: the game's events unlock them by their rules
// on a fixed clock, and the online account keeps them across program starts.
#include <gtest/gtest.h>

#include <set>

#include "ProfileTestSupport.h"
#include "combat/VantelCollectable.h"
#include "combat/VantelEnemy.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "online/internal/HubDatabase.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayer.h"
#include "screens/TorvalenAchievementManager.h"

namespace {

using A = TorvalenAchievementManager;
using S = VantelStates;

// The engine timer, moved by hand.
class FixedClock : public VDefaultTimer {
public:
  // Returns whatever the test last wrote to now, starting from 0.
  double GetTime() const override { return now; }
  double now = 0.0;
};

class Achievements : public ProfileTest {
protected:
  // When ProfileTest skipped the test, nothing more is set up, and TearDown mirrors that.
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    // The previous timer is kept so TearDown can restore it; from here on, every timer read in the
    // test sees clock->now.
    previousTimer = Vision::GetTimer();
    clock = new FixedClock();
    Vision::SetTimer(clock);
    players().setGameMode(GameMode::Storymode);
  }
  void TearDown() override {
    if (!skipped) {
      // The manager is destroyed before the original timer comes back.
      destroy(gAchievementManager);
      Vision::SetTimer(previousTimer);
      previousTimer = nullptr;
      clock = nullptr;
    }
    ProfileTest::TearDown();
  }

  // A manager that has had the online answer to its request.
  A& start() {
    destroy(gAchievementManager);
    gAchievementManager = new A();
    SteamAPI_RunCallbacks();
    return *gAchievementManager;
  }
  // Program end and a second start on the same hub.
  A& restart() {
    destroy(gAchievementManager);
    SteamAPI_Shutdown();
    EXPECT_TRUE(SteamAPI_Init());
    return start();
  }

  static VantelLevelInfoManager& info() { return *VantelLevelInfoManager::sGlobalManager; }

  // Collects every achievement id the current manager reports unlocked, for comparing whole sets.
  std::set<int> unlocked() const {
    std::set<int> set;
    for (int i = 0; i < A::AchievementCount; ++i)
      if (gAchievementManager->isUnlocked(i))
        set.insert(i);
    return set;
  }

  // One frame at time t: the per-frame tick, then the kills of the frame.
  void killAt(double t, int kills = 1, const char* key = "") {
    clock->now = t;
    Vantel::fireWithoutData(Vantel::VantelCallback5);
    // Each kill is a fresh entity with the given key; KingOfAir below depends on that key.
    for (int i = 0; i < kills; ++i) {
      VSmartPtr<VisBaseEntity_cl> enemy = new VisBaseEntity_cl();
      enemy->SetEntityKey(key);
      VantelBaseEntityDataObject data(&VantelEnemy::OnEnemyDied, enemy);
      VantelEnemy::OnEnemyDied.TriggerCallbacks(&data);
    }
  }

  // Copies the stored level state so only kills and coins change.
  static void setLevelState(PlayerNumber::Enum p, int kills, int coins) {
    PlayerLevelState state = players().getPlayerLevelState(p);
    state.kills = kills;
    state.coins = coins;
    players().setPlayerLevelState(p, state);
  }

  static bool hubAchieved(const char* name) {
    // achieved starts false and the stat at -1, so a failed read shows in the value as well as in
    // the EXPECT_TRUE.
    bool achieved = false;
    EXPECT_TRUE(SteamUserStats()->GetAchievement(name, &achieved));
    return achieved;
  }
  static std::int32_t hubStat(const char* name) {
    std::int32_t value = -1;
    EXPECT_TRUE(SteamUserStats()->GetStat(name, &value));
    return value;
  }

  VSmartPtr<FixedClock> clock;
  VSmartPtr<IVTimer> previousTimer;
};

// The window is half a second, and its end counts: at 0.5 the kill at 0.0 is still in, at 0.51 it
// has expired. Four kills in the window give MultiKill, six add UltraKill and eight add
// MonsterKill.
TEST_F(Achievements, KillBurstsCountWithinHalfASecond) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, int>> frames; // time, kills in that frame
    std::set<int> expected;
  };
  const Case cases[] = {
      {"three kills", {{0.0, 1}, {0.1, 1}, {0.2, 1}}, {}},
      {"the fourth within the window", {{0.0, 1}, {0.1, 1}, {0.2, 1}, {0.3, 1}}, {A::MultiKill}},
      {"the first expired before the fourth", {{0.0, 1}, {0.1, 1}, {0.2, 1}, {0.51, 1}}, {}},
      {"a kill expiring exactly now still counts", {{0.0, 1}, {0.2, 1}, {0.4, 1}, {0.5, 1}}, {A::MultiKill}},
      {"five in one frame", {{1.0, 5}}, {A::MultiKill}},
      {"six", {{1.0, 3}, {1.2, 3}}, {A::MultiKill, A::UltraKill}},
      {"eight", {{1.0, 4}, {1.4, 4}}, {A::MultiKill, A::UltraKill, A::MonsterKill}},
      {"seven, then one too late", {{1.0, 7}, {1.6, 1}}, {A::MultiKill, A::UltraKill}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Failing the statistics request lets each case start clear, without unlocks that earlier
    // cases stored on the account.
    OnlineSettings::failNextRequests(OnlineRequest::Statistics);
    start();
    for (const auto& [t, kills] : c.frames)
      killAt(t, kills);
    EXPECT_EQ(unlocked(), c.expected);
  }
}

TEST_F(Achievements, TheKillListEmptiesAsTheClockPasses) {
  start();
  killAt(0.0, 3);
  EXPECT_EQ(gAchievementManager->getRecentKillCount(), 3);
  // At 0.5 the three kills at 0.0 are still in the window; one ten-thousandth of a second later
  // all three drop out.
  clock->now = 0.5;
  Vantel::fireWithoutData(Vantel::VantelCallback5);
  EXPECT_EQ(gAchievementManager->getRecentKillCount(), 3);
  clock->now = 0.5001;
  Vantel::fireWithoutData(Vantel::VantelCallback5);
  EXPECT_EQ(gAchievementManager->getRecentKillCount(), 0);
}

TEST_F(Achievements, CountersUnlockAboveTheirThresholdsAndAreStored) {
  // With 998 kills and 9 falls on the account, the thresholds are passed only at 1001 kills and 11
  // falls.
  ASSERT_TRUE(openHub()->storeStats(1, {{"defeated_enemies", 998}, {"falling_death", 9}}, {}));
  A& a = start();
  ASSERT_EQ(a.getEnemiesDefeated(), 998);

  killAt(10.0);
  killAt(20.0);
  EXPECT_EQ(a.getEnemiesDefeated(), 1000);
  EXPECT_FALSE(a.isUnlocked(A::ManyEnemies)) << "1000 is not more than 1000";
  killAt(30.0);
  EXPECT_TRUE(a.isUnlocked(A::ManyEnemies));

  Vantel::fireWithoutData(VantelPlayer::OnPlayerDeathByZ);
  EXPECT_EQ(a.getFalls(), 10);
  EXPECT_FALSE(a.isUnlocked(A::FallingFromBridge));
  Vantel::fireWithoutData(VantelPlayer::OnPlayerDeathByZ);
  EXPECT_TRUE(a.isUnlocked(A::FallingFromBridge));

  // What reached the account survives a second start.
  A& again = restart();
  // Kills at 1001 and falls at 11 come back from the account, together with both unlocks.
  EXPECT_EQ(again.getEnemiesDefeated(), 1001);
  EXPECT_EQ(again.getFalls(), 11);
  EXPECT_EQ(unlocked(), (std::set<int>{A::ManyEnemies, A::FallingFromBridge}));
}

// 98 + 2 = 100 is a multiple of a hundred and is stored. 101 is only set, so the restart reads
// 100.
TEST_F(Achievements, TheKillCounterIsStoredEveryHundredKills) {
  ASSERT_TRUE(openHub()->storeStats(1, {{"defeated_enemies", 98}}, {}));
  start();
  killAt(10.0);
  killAt(20.0); // 100: stored
  killAt(30.0); // 101: set, not stored
  restart();
  EXPECT_EQ(gAchievementManager->getEnemiesDefeated(), 100);
}

TEST_F(Achievements, AFailedStatisticsRequestLeavesEverythingClear) {
  // KingOfAir and NoDeath are stored as unlocked on the account, next to the counters.
  ASSERT_TRUE(openHub()->storeStats(1, {{"defeated_enemies", 500}, {"falling_death", 3}}, {"KingOfAir", "NoDeath"}));
  OnlineSettings::failNextRequests(OnlineRequest::Statistics);
  A& a = start();
  EXPECT_EQ(a.getEnemiesDefeated(), 0);
  EXPECT_EQ(a.getFalls(), 0);
  EXPECT_TRUE(unlocked().empty());

  A& answered = restart();
  EXPECT_EQ(answered.getEnemiesDefeated(), 500);
  EXPECT_EQ(unlocked(), (std::set<int>{A::KingOfAir, A::NoDeath}));
}

// The first blimp kill unlocks the achievement and logs it. A second blimp kill logs nothing, and
// the keys "blimp2" and "Blimp" unlock nothing.
TEST_F(Achievements, UnlocksReachTheAccountAndTheLogOnce) {
  A& a = start();
  killAt(1.0, 1, "blimp");
  EXPECT_TRUE(a.isUnlocked(A::KingOfAir));
  EXPECT_TRUE(capture->sawMessage("ACHIEVEMENT GET! "));
  EXPECT_TRUE(hubAchieved("KingOfAir"));
  capture->clear();
  killAt(5.0, 1, "blimp");
  EXPECT_FALSE(capture->sawMessage("ACHIEVEMENT GET!"));
  killAt(9.0, 1, "blimp2");
  killAt(12.0, 1, "Blimp");
  EXPECT_EQ(unlocked(), std::set<int>{A::KingOfAir}) << "only the exact key";
}

struct Completion {
  const char* name;
  int levelId;
  GameMode::Enum mode;
  Difficulty::Enum difficulty;
  bool multiplayer;
  float time;
  int isOutro;
  int playerDied;
  std::set<int> expected;
};

TEST_F(Achievements, LevelCompletionsByModeDifficultyAndAct) {
  // Level 3 is the act 1 boss, level 5 (the last) the act 2 boss.
  info().levels[3].isLevelType2 = true;
  const auto D = [](int d) { return Difficulty::Enum(d); };
  // Only story-mode finishes give the difficulty achievements, and each difficulty also gives the
  // easier ones. A hard finish without a death adds NoDeath. Free play gives only the boss. An
  // outro completion and a completion with time 0 give nothing.
  const Completion cases[] = {
      {"easy finish", 5, GameMode::Storymode, D(0), false, 90.0f, 0, 1, {A::FinishedEasy, A::TrainDefeated}},
      {"normal finish", 5, GameMode::Storymode, D(1), false, 90.0f, 0, 1,
       {A::FinishedEasy, A::FinishedNormal, A::TrainDefeated}},
      {"hard finish without a death", 5, GameMode::Storymode, D(2), false, 90.0f, 0, 0,
       {A::FinishedEasy, A::FinishedNormal, A::FinishedHard, A::NoDeath, A::TrainDefeated}},
      {"co-op finish", 5, GameMode::Storymode, D(0), true, 90.0f, 0, 1,
       {A::FinishedEasy, A::FinishedCoop, A::TrainDefeated}},
      {"free play finish: only the boss", 5, GameMode::Freeplay, D(2), false, 90.0f, 0, 0, {A::TrainDefeated}},
      {"act 1 boss", 3, GameMode::Storymode, D(1), false, 90.0f, 0, 1, {A::MantisDefeated}},
      {"an ordinary level", 2, GameMode::Storymode, D(2), false, 90.0f, 0, 0, {}},
      {"the outro's completion", 5, GameMode::Storymode, D(2), false, 90.0f, 1, 0, {}},
      {"a debug start's completion", 5, GameMode::Storymode, D(2), false, 0.0f, 0, 0, {}},
  };
  for (const Completion& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    destroy(gProfileManager);
    // The fresh profile manager carries the case's death flag, which the NoDeath rule reads.
    makeManager().currentProfile.playerDied = c.playerDied;
    players().setGameMode(c.mode);
    players().setDifficulty(c.difficulty);
    setStates(c.multiplayer ? std::initializer_list<S::Enum>{S::InGame, S::Multiplayer}
                            : std::initializer_list<S::Enum>{S::InGame, S::SinglePlayer});
    VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
    data.levelId = c.levelId;
    data.time = c.time;
    data.isOutro = c.isOutro;
    Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
    EXPECT_EQ(unlocked(), c.expected);
    OnlineSettings::failNextRequests(OnlineRequest::Statistics); // the next start forgets
  }
}

// Level 1 is both the starting level and a boss here, yet completing it unlocks nothing;
// completing level 2 then gives WithoutPrimary.
TEST_F(Achievements, TheStartingLevelUnlocksNothingEvenAsABoss) {
  info().levels[1].isLevelType2 = true;
  PlayerGlobalState noWeapon = players().getPlayerGlobalState(PlayerNumber::Player1);
  noWeapon.primaryWeaponId = VantelInventoryManager::INVALID_INVENTORYID;
  players().setPlayerGlobalState(PlayerNumber::Player1, noWeapon);
  start();
  makeManager();
  complete(1, 50.0f, 100, 4);
  EXPECT_TRUE(unlocked().empty());
  complete(2, 50.0f, 100, 4);
  EXPECT_EQ(unlocked(), std::set<int>{A::WithoutPrimary});
}

TEST_F(Achievements, PerPlayerRulesReadOnlyThePlayersPresent) {
  struct Case {
    const char* name;
    bool multiplayer;
    PlayerNumber::Enum player;
    bool noPrimary;
    bool noTorvalen;
    std::set<int> expected;
  };
  // In single player, player 2's state is ignored even when it meets both rules; in a two-player
  // game it unlocks both.
  const Case cases[] = {
      {"player 1 without a primary weapon", false, PlayerNumber::Player1, true, false, {A::WithoutPrimary}},
      {"player 1 ended without torvalen", false, PlayerNumber::Player1, false, true, {A::ZeroTorvalen}},
      {"a stale player 2 in single player", false, PlayerNumber::Player2, true, true, {}},
      {"player 2 in a two-player game", true, PlayerNumber::Player2, true, true,
       {A::WithoutPrimary, A::ZeroTorvalen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset between cases so one case's missing weapon or torvalen does not carry into the next.
    players().resetGlobalState();
    players().resetLevelstates();
    PlayerGlobalState state = players().getPlayerGlobalState(c.player);
    if (c.noPrimary)
      state.primaryWeaponId = VantelInventoryManager::INVALID_INVENTORYID;
    players().setPlayerGlobalState(c.player, state);
    // The level's end marks a player whose torvalen ran out.
    if (c.noTorvalen)
      players().setPlayerTorvalen(c.player, 0.0f);
    setStates(c.multiplayer ? std::initializer_list<S::Enum>{S::InGame, S::Multiplayer}
                            : std::initializer_list<S::Enum>{S::InGame, S::SinglePlayer});
    OnlineSettings::failNextRequests(OnlineRequest::Statistics);
    start();
    complete(2, 50.0f, 100, 1);
    EXPECT_EQ(unlocked(), c.expected);
  }
}

TEST_F(Achievements, LevelTotalsOfCoinsAndEnemies) {
  struct Case {
    const char* name;
    int level;
    int coinCount, enemyCount;
    int coins1, coins2, kills1, kills2;
    std::set<int> expected;
  };
  // Totals count both players together: 5+5 coins of 10 and 3+3 kills of 6 unlock both. Levels
  // with zero totals and the boss level 5 unlock nothing.
  const Case cases[] = {
      {"one short", 2, 10, 6, 5, 4, 3, 2, {}},
      {"both players together reach both totals", 2, 10, 6, 5, 5, 3, 3, {A::AllCoins, A::AllEnemies}},
      {"a level without coins or enemies", 2, 0, 0, 1, 0, 1, 0, {}},
      {"a boss level", 5, 10, 6, 10, 0, 6, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineSettings::failNextRequests(OnlineRequest::Statistics);
    start();
    players().setCurrentLevelID(c.level);
    info().coinCount = c.coinCount;
    info().enemyCount = c.enemyCount;
    setLevelState(PlayerNumber::Player1, c.kills1, c.coins1);
    setLevelState(PlayerNumber::Player2, c.kills2, c.coins2);
    // The coin event and a kill both trigger the check. The kill comes at 100 seconds, far from
    // any burst.
    Vantel::fireWithoutData(VantelCollectable::OnScoreCoinCollected);
    killAt(100.0);
    EXPECT_EQ(unlocked(), c.expected);
  }
}

TEST_F(Achievements, GoldOnEveryLevelOfTheChain) {
  start();
  TorvalenPlayerProfileManager& profiles = makeManager();
  // Levels 1 to 5 get gold (4), except level 4, which gets silver (3). The global profile's level
  // 5 marks the chain as reached.
  for (int id = 1; id <= 5; ++id) {
    TorvalenLevelScore score;
    score.levelId = id;
    score.trophy = id == 4 ? 3 : 4;
    profiles.globalProfile.setLevelScore(score);
  }
  profiles.globalProfile.levelId = 5;
  complete(2, 40.0f, 10, 2);
  EXPECT_FALSE(gAchievementManager->isUnlocked(A::LikeABoss)) << "level 4 has silver";
  TorvalenLevelScore gold;
  gold.levelId = 4;
  gold.trophy = 4;
  profiles.globalProfile.setLevelScore(gold);
  complete(2, 40.0f, 10, 2);
  EXPECT_TRUE(gAchievementManager->isUnlocked(A::LikeABoss));
}

TEST_F(Achievements, TheHighestBuggyAfterAPurchase) {
  start();
  // A purchase without the top buggy unlocks nothing; the same event after setting HighestBuggyId
  // does.
  Vantel::fireWithoutData(VantelPlayerManager::OnPlayerBoughtEquipment);
  EXPECT_FALSE(gAchievementManager->isUnlocked(A::HighestBuggy));
  PlayerGlobalState state = players().getPlayerGlobalState(PlayerNumber::Player1);
  state.buggyId = A::HighestBuggyId;
  players().setPlayerGlobalState(PlayerNumber::Player1, state);
  Vantel::fireWithoutData(VantelPlayerManager::OnPlayerBoughtEquipment);
  EXPECT_TRUE(gAchievementManager->isUnlocked(A::HighestBuggy));
}

TEST_F(Achievements, TheGlobalProfileCarriesTheFlags) {
  A& a = start();
  // One unlocked flag and two kills give known values to look for in the file.
  a.unlock(A::NoDeath);
  killAt(1.0, 2);
  TorvalenPlayerProfileManager& profiles = makeManager();
  ASSERT_TRUE(profiles.saveGlobal());
  const std::vector<unsigned char> bytes = readStored(profiles.getGlobalFileName().AsChar());

  // The record is the file's tail: byte 0, 22 flags, kills, falls.
  const std::size_t record = 1 + 4 * (A::AchievementCount + 2);
  ASSERT_GE(bytes.size(), record);
  VMemoryInStream in(bytes.data() + bytes.size() - record, record);
  VArchive ar(&in);
  // version, flags and counters start at values the file cannot hold there, so a field that was
  // never read fails its check.
  std::uint8_t version = 9;
  ar >> version;
  EXPECT_EQ(version, 0);
  for (int i = 0; i < A::AchievementCount; ++i) {
    std::int32_t flag = -1;
    ar >> flag;
    EXPECT_EQ(flag, i == A::NoDeath ? 1 : 0) << i;
  }
  std::int32_t kills = -1, falls = -1;
  ar >> kills >> falls;
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(falls, 0);
  EXPECT_FALSE(ar.hasError());

  // Reading it back keeps the account's values, not the file's.
  TorvalenPlayerProfile read;
  VMemoryInStream whole(bytes.data(), bytes.size());
  VArchive back(&whole);
  std::string error;
  EXPECT_TRUE(TorvalenPlayerProfileManager::readGlobalFile(back, read, error)) << error;
}

// Title and description ids follow the achievement index. apiName gives the account's name for an
// achievement, and null for index 22.
TEST(AchievementNames, StringIdsFollowTheirRule) {
  EXPECT_EQ(A::titleId(0), VantelLocalizedStrings::Achievement_EasyTitle);
  EXPECT_EQ(A::descriptionId(15), VantelLocalizedStrings::Achievement_Buggyupgrade);
  EXPECT_EQ(A::titleId(16), VantelLocalizedStrings::Achievement_OffTrackTitle);
  EXPECT_EQ(A::descriptionId(21), VantelLocalizedStrings::Achievement_MonsterKill);
  EXPECT_STREQ(A::apiName(16), "FallingFromBridge");
  EXPECT_EQ(A::apiName(22), nullptr);
}

} // namespace
