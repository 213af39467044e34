// The level-complete results: star, bonus and rating rules as tables, and
// the screen's tally from the finished level to the completion event that
// saves the results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "ProfileTestSupport.h"
#include "combat/VantelCollectable.h"
#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelEnemy.h"
#include "engine/scene/VChunkFile.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelCompoundInterface.h"
#include "players/VantelPlayer.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/LevelCompleteRules.h"
#include "screens/TorvalenAchievementManager.h"
#include "screens/VantelLevelCompleteScreen.h"

namespace {

using S = VantelStates;
namespace R = LevelCompleteRules;

const float kLimits[4] = {300.0f, 240.0f, 180.0f, 120.0f}; // seconds for 1, 2, 3, 4 stars

TEST(LevelCompleteRules, TimeStarsBonusAndRating) {
  struct TimeCase {
    float seconds;
    int stars;
    float bonus;
  };
  for (const TimeCase& c :
       {TimeCase{100.0f, 4, 1000.0f}, TimeCase{120.0f, 4, 1000.0f}, TimeCase{120.9f, 4, 995.0f},
        TimeCase{121.0f, 3, 994.4444f}, TimeCase{210.0f, 2, 500.0f}, TimeCase{300.0f, 1, 0.0f},
        TimeCase{301.0f, 0, 0.0f}}) {
    EXPECT_EQ(R::timeStars(c.seconds, kLimits), c.stars) << c.seconds;
    EXPECT_NEAR(R::timeBonus(c.seconds, kLimits), c.bonus, 0.5f) << c.seconds;
  }
  const float shares[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  struct ValueCase {
    float value;
    int stars;
  };
  for (const ValueCase& c :
       {ValueCase{0.0f, 0}, ValueCase{0.25f, 1}, ValueCase{0.74f, 2}, ValueCase{0.75f, 3}, ValueCase{1.0f, 4},
        ValueCase{R::share(0, 0), 0}, ValueCase{R::share(1, 0), 4}})
    EXPECT_EQ(R::valueStars(c.value, shares), c.stars) << c.value;
  struct RatingCase {
    int time, enemies, coins, score;
    bool boss;
    int rating;
  };
  for (const RatingCase& c : {RatingCase{4, 4, 4, 4, false, 4}, RatingCase{4, 3, 3, 3, false, 3},
                              RatingCase{1, 1, 1, 0, false, 0}, RatingCase{3, 0, 0, 0, true, 3}})
    EXPECT_EQ(R::rating(c.time, c.enemies, c.coins, c.score, c.boss), c.rating);
  EXPECT_EQ(R::timeText(125.0f), "02:05");
  EXPECT_EQ(R::timeText(59.7f), "00:59");
  EXPECT_EQ(R::countText(7, 120), "007/120");
}

struct EventCount : IVisCallbackHandler_cl {
  int n = 0;
  VantelLevelCompleteCallbackDataObject last{nullptr};
  EventCount() { Vantel::VantelLevelCompleteCallback.RegisterCallback(this); }
  ~EventCount() override { Vantel::VantelLevelCompleteCallback.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    ++n;
    last = *static_cast<VantelLevelCompleteCallbackDataObject*>(data);
  }
};

class LevelComplete : public ProfileTest {
protected:
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
    info.enemyCount = 20;
    info.coinCount = 40;
    for (int i = 0; i < 4; ++i) {
      info.timeStarLimits[i] = kLimits[i];
      info.enemyStarShares[i] = info.coinStarShares[i] = 0.25f * float(i + 1);
      info.scoreStarLimits[i] = 500.0f * float(i + 1);
    }
    info.reservedFloats[0] = info.reservedFloats[1] = 0.5f;
    players().setCurrentLevelID(2);
    players().setGameMode(GameMode::Storymode);
    screen = std::make_unique<VantelLevelCompleteScreen>();
  }
  void TearDown() override {
    screen.reset();
    ProfileTest::TearDown();
  }
  static VantelPlayerManager& players() { return VantelPlayerManager::GlobalManager(); }
  void finish(PlayerNumber::Enum player, float time, int kills, int coins, float score) {
    PlayerLevelState s = players().getPlayerLevelState(player);
    s.levelTime = time;
    s.kills = kills;
    s.coins = coins;
    s.score = score;
    players().setPlayerLevelState(player, s);
  }
  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    step(0.0f);
  }
  void pressContinue() {
    menuInput().acceptPressed = 1.0f;
    step();
    menuInput().acceptPressed = 0.0f;
    step();
  }
  void runFor(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
      step();
  }
  std::unique_ptr<VantelLevelCompleteScreen> screen;
};

TEST_F(LevelComplete, OnePlayerTalliesRatesAndCompletesTheLevelOnContinue) {
  finish(PlayerNumber::Player1, 125.0f, 15, 40, 1400.0f);
  EventCount events;
  enter({S::InGame});
  enter({S::InGame, S::SinglePlayer, S::LevelComplete});
  EXPECT_EQ(screen->getStars(0, VantelLevelCompleteScreen::TimeRow), 3);
  EXPECT_EQ(screen->getStars(0, VantelLevelCompleteScreen::EnemiesRow), 3);
  EXPECT_EQ(screen->getStars(0, VantelLevelCompleteScreen::CoinsRow), 4);
  // 1400 gained plus the time bonus of 125 s (991).
  EXPECT_EQ(screen->getStars(0, VantelLevelCompleteScreen::ScoreRow), 4);
  EXPECT_EQ(screen->getRating(0), 3);
  runFor(screen->getRemaining() + 0.5f);
  EXPECT_STREQ(screen->getShownValue(0, VantelLevelCompleteScreen::TimeRow), "02:05");
  EXPECT_STREQ(screen->getShownValue(0, VantelLevelCompleteScreen::EnemiesRow), "015/020");
  EXPECT_STREQ(screen->getShownValue(0, VantelLevelCompleteScreen::CoinsRow), "040/040");
  EXPECT_EQ(events.n, 0);

  pressContinue();
  runFor(0.2f);
  ASSERT_EQ(events.n, 1);
  EXPECT_EQ(events.last.levelId, 2);
  EXPECT_EQ(events.last.rating, 3);
  EXPECT_EQ(events.last.enemiesDefeated, 15);
  EXPECT_EQ(events.last.allCoinsCollected, 1);
  EXPECT_EQ(events.last.allEnemiesDefeated, 0);
  EXPECT_FLOAT_EQ(events.last.time, 125.0f);
}

TEST_F(LevelComplete, ContinueDuringTheTallySpeedsItUpAndIsForgotten) {
  finish(PlayerNumber::Player1, 200.0f, 10, 10, 300.0f);
  EventCount events;
  enter({S::InGame});
  enter({S::InGame, S::SinglePlayer, S::LevelComplete});
  runFor(2.5f);
  pressContinue();
  EXPECT_EQ(screen->getSpeed(), 3.0f);
  runFor(screen->getRemaining() / 3.0f + 0.5f);
  EXPECT_EQ(events.n, 0);
  pressContinue();
  runFor(0.1f);
  EXPECT_EQ(events.n, 1);
  runFor(1.0f);
  EXPECT_EQ(events.n, 1);
}

TEST_F(LevelComplete, ABossLevelRatesByItsTimeAlone) {
  finish(PlayerNumber::Player1, 110.0f, 0, 0, 0.0f);
  enter({S::InGame, S::BossFight});
  enter({S::InGame, S::BossFight, S::SinglePlayer, S::LevelComplete});
  EXPECT_EQ(screen->getRating(0), 4);
  EXPECT_FALSE(VantelStateMachine::GlobalManager().isStateSet(S::BossFight));
}

TEST_F(LevelComplete, TwoPlayersKeepTheBetterRatingAndTheLevelsSharesStay) {
  finish(PlayerNumber::Player1, 250.0f, 2, 2, 0.0f);
  finish(PlayerNumber::Player2, 250.0f, 10, 20, 5000.0f);
  EventCount events;
  const float sharesBefore = VantelLevelInfoManager::GlobalManager().enemyStarShares[3];
  for (int run = 0; run < 2; ++run) {
    enter({S::InGame, S::Multiplayer});
    enter({S::InGame, S::Multiplayer, S::LevelComplete});
    EXPECT_EQ(screen->getRating(1), 3) << run; // 1 + 4 + 4 + 4 stars
    EXPECT_GT(screen->getRating(1), screen->getRating(0)) << run;
  }
  EXPECT_EQ(VantelLevelInfoManager::GlobalManager().enemyStarShares[3], sharesBefore);
  runFor(screen->getRemaining() + 0.5f);
  pressContinue();
  runFor(0.1f);
  ASSERT_EQ(events.n, 1);
  EXPECT_EQ(events.last.rating, 3);
}

// Two players who defeated no enemy and found no coin earn no star for
// either on a level as the build makes it, and none on a level whose values
// leave the two-player factors at 0 (built before the levels stored them).
TEST_F(LevelComplete, TwoPlayersWhoFoundNothingEarnNoStarsOnABuiltLevel) {
  std::ifstream file(TORVALEN_BUILD_DATA_DIR "/levels/riverbed_01.vscene", std::ios::binary);
  if (!file)
    GTEST_SKIP() << "the levels are not built in this build";
  VChunkFile scene;
  ASSERT_TRUE(scene.openForReading(
      std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
      "riverbed_01.vscene"));
  VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
  VChunkFile::ChunkId id = 0;
  while (scene.OpenNextChunk(id) && id != VantelLevelInfoManager::INFO_CHUNK_ID) {
  }
  ASSERT_EQ(id, VantelLevelInfoManager::INFO_CHUNK_ID);
  ASSERT_TRUE(info.readInfoChunk(scene));
  ASSERT_GT(info.enemyStarShares[0], 0.0f);
  ASSERT_GT(info.coinStarShares[0], 0.0f);
  info.enemyCount = 20;
  info.coinCount = 40;
  finish(PlayerNumber::Player1, 250.0f, 0, 0, 0.0f);
  finish(PlayerNumber::Player2, 250.0f, 0, 0, 0.0f);
  for (bool factorsLeftAtZero : {false, true}) {
    if (factorsLeftAtZero)
      info.reservedFloats[0] = info.reservedFloats[1] = 0.0f;
    enter({S::InGame, S::Multiplayer});
    enter({S::InGame, S::Multiplayer, S::LevelComplete});
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(screen->getStars(p, VantelLevelCompleteScreen::EnemiesRow), 0) << factorsLeftAtZero;
      EXPECT_EQ(screen->getStars(p, VantelLevelCompleteScreen::CoinsRow), 0) << factorsLeftAtZero;
    }
  }
}

// The title pops up in the middle and moves into its box at the top, the
// box drops in and the portrait slides in; a screen of 1024 pixels or less
// has no room for them.
TEST_F(LevelComplete, TitleBoxAndPortraitsNeedAScreenWiderThan1024) {
  finish(PlayerNumber::Player1, 125.0f, 15, 40, 1400.0f);
  struct Case {
    int width, height;
    bool title;
  };
  for (const Case& c : {Case{1024, 768, false}, Case{1280, 720, true}}) {
    ASSERT_TRUE(Vision::Video.ChangeScreenResolution(c.width, c.height, 32)) << c.width;
    enter({S::InGame});
    enter({S::InGame, S::SinglePlayer, S::LevelComplete});
    EXPECT_EQ(screen->getTitle() != nullptr, c.title) << c.width;
    // Labels, stars and rating texts, and with the title its box and the
    // portrait.
    int rowObjects = 4 + 3 + 3 + 4 + 4; // labels and the rows' stars
    rowObjects += 1 + 3 + 1;            // caption, large stars, verdict
    EXPECT_EQ(int(screen->getTallyObjects().size()), rowObjects + (c.title ? 3 : 0)) << c.width;
    if (c.title) {
      // It pops up in the middle and then moves up by 315 layout pixels.
      const float scaleY = VantelScreenManager::sYResolutionFactor;
      runFor(0.6f);
      EXPECT_NEAR(screen->getTitle()->getDrawY(), float(c.height) * 0.5f, 1.0f);
      runFor(1.0f);
      EXPECT_NEAR(screen->getTitle()->getDrawY(), float(c.height) * 0.5f - 315.0f * scaleY, 1.0f);
      EXPECT_GT(screen->getTitle()->getDrawAlpha(), 0.99f);
    }
  }
}

// The level's last coin and last enemy, and a fall off the road that kills
// a player who passed one checkpoint, while the buggy rolls on past the
// finish: before the results were taken they count everywhere (on the
// screen, in the score, for the achievements, the statistics and the save
// slot's "a player died"); once the screen shows the results (the game
// stops a second later), they count nowhere, and the level completes with
// what the screen showed. The wreck that lies below the level after the
// level completed is no new fall, and no new death.
TEST_F(LevelComplete, TheLastCoinAndKillCountOnlyWhenTheScreenCountsThem) {
  struct Case {
    const char* when;
    bool afterTheResults;
  };
  // (The online account keeps an unlocked achievement: the case that
  // unlocks them comes last.)
  for (const Case& c : {Case{"in the second after the results were taken", true},
                        Case{"before the results were taken", false}}) {
    SCOPED_TRACE(c.when);
    VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
    info.coinCount = 25;
    info.enemyCount = 20;
    players().resetGlobalState();
    destroy(gAchievementManager);
    gAchievementManager = new TorvalenAchievementManager();
    destroy(gProfileManager);
    makeManager().newSlot(1, false);
    ASSERT_EQ(gProfileManager->currentProfile.playerDied, 0);
    SteamAPI_RunCallbacks();
    const int defeatedBefore = gAchievementManager->getEnemiesDefeated();
    const int fallsBefore = gAchievementManager->getFalls();
    finish(PlayerNumber::Player1, 125.0f, 19, 24, 1400.0f);
    PlayerLevelState passed = players().getPlayerLevelState(PlayerNumber::Player1);
    passed.checkpoints = 1;
    players().setPlayerLevelState(PlayerNumber::Player1, passed);
    // Player 1's buggy: the player component on its entity, with a
    // buggy's 100 health, which a fall's penalty (100 until the level
    // names its own) takes whole.
    VisBaseEntity_cl* buggy = Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(0.0f, 0.0f, 1.0f));
    auto* component = new VantelPlayer();
    component->mPlayerNumber = PlayerNumber::Player1;
    ASSERT_EQ(buggy->AddComponent(component), 1);
    ASSERT_EQ(players().getPlayerEntity(PlayerNumber::Player1), buggy);
    VantelCompoundInterface::getOrCreateProperty<VantelDamageInfoProperty>(
        static_cast<VantelBaseEntity*>(buggy)->getCompoundInterface())
        ->maxDamage = 100.0f;
    // What a score coin and an enemy's reward do when they pay out; then
    // the buggy drops below the level's death height, which the player
    // manager notices on the next frame.
    const auto lastCoinKillAndFall = [&] {
      players().addToCoins(PlayerNumber::Player1, 1);
      Vantel::fireWithoutData(VantelCollectable::OnScoreCoinCollected);
      players().addToScore(PlayerNumber::Player1, 50.0f);
      players().addToTotalKills(PlayerNumber::Player1, 1);
      players().addToScore(PlayerNumber::Player1, 300.0f);
      VSmartPtr<VisBaseEntity_cl> enemy = new VisBaseEntity_cl();
      VantelBaseEntityDataObject died(&VantelEnemy::OnEnemyDied, enemy);
      VantelEnemy::OnEnemyDied.TriggerCallbacks(&died);
      buggy->SetPosition(hkvVec3(0.0f, 0.0f, players().getDeathHeight() - 5.0f));
      step();
      EXPECT_TRUE(players().getPlayerLevelState(PlayerNumber::Player1).isDead);
    };
    EventCount events;
    enter({S::InGame, S::SinglePlayer});
    if (!c.afterTheResults)
      lastCoinKillAndFall();
    enter({S::InGame, S::SinglePlayer, S::LevelComplete});
    ASSERT_TRUE(screen->isRunning());
    if (c.afterTheResults) {
      runFor(0.5f);
      ASSERT_LT(screen->getElapsed(), 1.3f) << "the game still runs";
      lastCoinKillAndFall();
    }
    const char* coins = c.afterTheResults ? "024/025" : "025/025";
    const char* enemies = c.afterTheResults ? "019/020" : "020/020";
    runFor(screen->getRemaining() + 0.5f);
    EXPECT_STREQ(screen->getShownValue(0, VantelLevelCompleteScreen::CoinsRow), coins);
    EXPECT_STREQ(screen->getShownValue(0, VantelLevelCompleteScreen::EnemiesRow), enemies);
    const int shownScore = std::atoi(screen->getShownValue(0, VantelLevelCompleteScreen::ScoreRow));
    pressContinue();
    runFor(0.1f);
    ASSERT_EQ(events.n, 1);
    EXPECT_EQ(events.last.coinsCollected, c.afterTheResults ? 24 : 25);
    EXPECT_EQ(events.last.enemiesDefeated, c.afterTheResults ? 19 : 20);
    EXPECT_EQ(events.last.allCoinsCollected, c.afterTheResults ? 0 : 1);
    EXPECT_EQ(events.last.score, shownScore);
    // The score the level completes with is the one shown and posted.
    EXPECT_EQ(players().getPlayerGlobalState(PlayerNumber::Player1).score, events.last.totalScore);
    EXPECT_EQ(players().getPlayerGlobalState(PlayerNumber::Player1).score, shownScore);
    EXPECT_EQ(gAchievementManager->isUnlocked(TorvalenAchievementManager::AllCoins), !c.afterTheResults);
    EXPECT_EQ(gAchievementManager->isUnlocked(TorvalenAchievementManager::AllEnemies), !c.afterTheResults);
    EXPECT_EQ(gAchievementManager->getEnemiesDefeated(), defeatedBefore + (c.afterTheResults ? 0 : 1));
    EXPECT_EQ(gAchievementManager->getFalls(), fallsBefore + (c.afterTheResults ? 0 : 1));
    EXPECT_EQ(gAchievementManager->isUnlocked(TorvalenAchievementManager::Beginner), !c.afterTheResults);
    EXPECT_EQ(gProfileManager->currentProfile.playerDied, c.afterTheResults ? 0 : 1);
    // The next level counts again.
    players().addToCoins(PlayerNumber::Player1, 1);
    EXPECT_EQ(players().getPlayerLevelState(PlayerNumber::Player1).coins, 1);
    enter({S::InGame, S::SinglePlayer});
    EXPECT_EQ(gAchievementManager->getFalls(), fallsBefore + (c.afterTheResults ? 0 : 1));
    buggy->DisposeObject();
  }
  destroy(gAchievementManager);
}

TEST_F(LevelComplete, ContinuingSavesTheResultsInTheSlotAndTheGlobalProfile) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer, S::Storymode});
  TorvalenPlayerProfileManager& profiles = makeManager();
  profiles.newSlot(1, false);
  profiles.currentProfile.levelId = 2;
  profiles.globalProfile.levelId = 2;
  players().setCurrentLevelID(2);
  finish(PlayerNumber::Player1, 125.0f, 15, 40, 1400.0f);
  enter({S::InGame, S::SinglePlayer, S::Storymode});
  enter({S::InGame, S::SinglePlayer, S::Storymode, S::LevelComplete});
  EventCount events;
  runFor(screen->getRemaining() + 0.5f);
  pressContinue();
  runFor(0.1f);
  ASSERT_EQ(events.n, 1);
  ASSERT_NE(profiles.globalProfile.findScore(2), nullptr);
  EXPECT_EQ(profiles.globalProfile.findScore(2)->trophy, 3);
  EXPECT_EQ(profiles.globalProfile.levelId, 3);
  ASSERT_TRUE(profiles.loadSlot(1, true));
  ASSERT_NE(profiles.currentProfile.findScore(2), nullptr);
  EXPECT_FLOAT_EQ(profiles.currentProfile.findScore(2)->bestTime, 125.0f);
}

} // namespace
