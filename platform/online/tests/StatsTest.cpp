#include "OnlineTestSupport.h"
#include <sqlite3.h>

namespace {

class Stats : public OnlineTest {
protected:
  void restart() {
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
  }
  std::int32_t stat(const char* name) {
    std::int32_t value = -1;
    EXPECT_TRUE(SteamUserStats()->GetStat(name, &value)) << name;
    return value;
  }
  bool achieved(const char* name) {
    bool value = false;
    EXPECT_TRUE(SteamUserStats()->GetAchievement(name, &value)) << name;
    return value;
  }
};

TEST_F(Stats, StoredValuesSurviveARestart) {
  EXPECT_EQ(stat("defeated_enemies"), 0);
  EXPECT_FALSE(achieved("MultiKill"));

  ASSERT_TRUE(SteamUserStats()->SetStat("defeated_enemies", 100));
  ASSERT_TRUE(SteamUserStats()->SetStat("falling_death", 11));
  ASSERT_TRUE(SteamUserStats()->SetAchievement("MultiKill"));
  EXPECT_EQ(stat("defeated_enemies"), 100);
  EXPECT_TRUE(achieved("MultiKill"));
  ASSERT_TRUE(SteamUserStats()->StoreStats());

  restart();
  EXPECT_EQ(stat("defeated_enemies"), 100);
  EXPECT_EQ(stat("falling_death"), 11);
  EXPECT_TRUE(achieved("MultiKill"));
  EXPECT_FALSE(achieved("UltraKill"));
}

TEST_F(Stats, ValuesNotStoredAreLostAtShutdown) {
  ASSERT_TRUE(SteamUserStats()->SetStat("defeated_enemies", 5));
  ASSERT_TRUE(SteamUserStats()->StoreStats());
  ASSERT_TRUE(SteamUserStats()->SetStat("defeated_enemies", 6));
  ASSERT_TRUE(SteamUserStats()->SetAchievement("Beginner"));
  restart();
  EXPECT_EQ(stat("defeated_enemies"), 5);
  EXPECT_FALSE(achieved("Beginner"));
}

TEST_F(Stats, TheHubsValuesAreWhatTheUserReads) {
  ASSERT_TRUE(openHub()->storeStats(1, {{"defeated_enemies", 999}}, {"KingOfAir"}));
  ASSERT_TRUE(openHub()->storeStats(2, {{"defeated_enemies", 5}}, {"NoDeath"}));
  EXPECT_EQ(stat("defeated_enemies"), 999);
  EXPECT_TRUE(achieved("KingOfAir"));
  EXPECT_FALSE(achieved("NoDeath")) << "another user's achievement";
}

TEST_F(Stats, AnOutOfRangeStoredValueIsReportedAndNotRead) {
  ASSERT_TRUE(openHub()->storeStats(1, {{"falling_death", 3}}, {}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((hub.path() / "hub.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO stats(account, name, value) VALUES(1, 'defeated_enemies', 10000000000)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::int32_t value = 7;
  EXPECT_FALSE(SteamUserStats()->GetStat("defeated_enemies", &value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(said("out of range"));
  EXPECT_EQ(stat("falling_death"), 3);
  // Storing a new value repairs it.
  ASSERT_TRUE(SteamUserStats()->SetStat("defeated_enemies", 1));
  ASSERT_TRUE(SteamUserStats()->StoreStats());
  EXPECT_EQ(stat("defeated_enemies"), 1);
}

TEST_F(Stats, NamesTheHubDoesNotDefineAreRefused) {
  std::int32_t value = 0;
  bool got = false;
  EXPECT_FALSE(SteamUserStats()->GetStat("defeated_enemys", &value));
  EXPECT_FALSE(SteamUserStats()->SetStat("defeated_enemys", 1));
  EXPECT_FALSE(SteamUserStats()->GetAchievement("Unknown", &got));
  EXPECT_FALSE(SteamUserStats()->SetAchievement("Unknown"));
  EXPECT_FALSE(SteamUserStats()->SetStat(nullptr, 1));
  EXPECT_TRUE(said("there is no statistic \"defeated_enemys\""));
  EXPECT_TRUE(said("there is no achievement \"Unknown\""));
  EXPECT_TRUE(SteamUserStats()->StoreStats());
  EXPECT_EQ(stat("defeated_enemies"), 0);
}

TEST_F(Stats, AllTwentyTwoAchievementsAndBothStatisticsExistInANewHub) {
  const char* names[] = {"FinishedEasy",      "FinishedNormal", "FinishedHard", "MantisDefeated",
                         "TrainDefeated",     "CountDefeated",  "FinishedCoop", "WithoutPrimary",
                         "ZeroTorvalen",      "AllCoins",       "KingOfAir",    "AllEnemies",
                         "FriendHelper",      "NoDeath",        "Beginner",     "HighestBuggy",
                         "FallingFromBridge", "LikeABoss",      "ManyEnemies",  "MultiKill",
                         "UltraKill",         "MonsterKill"};
  for (const char* name : names)
    EXPECT_TRUE(SteamUserStats()->SetAchievement(name)) << name;
  EXPECT_TRUE(SteamUserStats()->SetStat("defeated_enemies", 1));
  EXPECT_TRUE(SteamUserStats()->SetStat("falling_death", 1));
}

} // namespace
