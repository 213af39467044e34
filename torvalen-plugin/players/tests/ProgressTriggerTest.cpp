// What follows the players' progress: the common progress position, the
// script triggers and the enemy spawn points on the track.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "players/VantelPlayerProgressPosition.h"
#include "players/VantelTriggerEnemyOnPlayerProgress.h"
#include "players/VantelTriggerOnPlayerProgress.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;

// Builds a player state at (0, 0, z). By default the player is on the track and alive.
PlayerLevelState state(float progress, float lateral, float z, bool onTrack = true, bool dead = false) {
  PlayerLevelState s;
  s.trackProgress = progress;
  s.lateralPosition = lateral;
  s.position = hkvVec3(0.0f, 0.0f, z);
  s.isOnTrack = onTrack;
  s.isDead = dead;
  return s;
}

class ProgressTriggerTest : public LevelWorld {
protected:
  // The key tables are filled after the base setup, because the spawn-point tests look up enemy
  // and behaviour names by index.
  void SetUp() override {
    LevelWorld::SetUp();
    VantelTriggerEnemyOnPlayerProgress::initKeyTables();
  }
  // Places the trigger and reads its place as the scene loader does.
  template <class T> T* trigger(const char* className, const char* key, float metres) {
    // The trigger reads its track place in OnDeserializationCallback, so without this call it
    // would not know where it lies.
    T* t = place<T>(className, key, metres);
    t->OnDeserializationCallback();
    return t;
  }
  // Sets both the current and the maximum progress to maximum, then runs one tick so the triggers
  // compare against it.
  void progress(float startProgress, float maximum) {
    manager.setStartProgress(startProgress);
    manager.setProgress(maximum, maximum);
    gameTick();
  }
};
} // namespace

// --- the common progress position --------------------------------------------

TEST(PlayerProgressPosition, CommonPlaceOfThePlayers) {
  const float inverseLength = 1.0f / 1000.0f; // 3 units = 0.003
  struct Case {
    const char* what;
    PlayerLevelState p1, p2;
    bool present1, present2;
    bool counts;
    float progress, lateral, height;
  };
  // Expected results. A dead or off-track player drops out, and the other player's values stand
  // alone, with the lateral value eased (0.0 gives 0.25, 1.0 gives 0.75). Close players give the
  // middle: progress (0.5+0.502)/2 = 0.501 and height (2+4)/2 = 3. If one player is far ahead, the
  // place is 3 units ahead of the rear player: 0.2 + 0.003 = 0.203. Players 0.001 apart across the
  // start give 0.0.
  const Case cases[] = {
      {"nobody counts", state(0.5f, 0.5f, 1), state(0.6f, 0.5f, 1), false, false, false, 0, 0, 0},
      {"only player 2 alive", state(0.5f, 0.2f, 1, true, true), state(0.4f, 0.0f, 7), true, true, true, 0.4f,
       0.25f, 7},
      {"player 1 off the track", state(0.9f, 0.5f, 1, false), state(0.2f, 1.0f, 3), true, true, true, 0.2f,
       0.75f, 3},
      {"both close: the middle", state(0.5f, 0.5f, 2), state(0.502f, 0.5f, 4), true, true, true, 0.501f, 0.5f,
       3},
      {"one far ahead: 3 units ahead of the rear", state(0.2f, 0.5f, 0), state(0.6f, 0.5f, 0), true, true,
       true, 0.203f, 0.5f, 0},
      {"both sides of the start", state(0.9995f, 0.5f, 0), state(0.0005f, 0.5f, 0), true, true, true, 0.0f,
       0.5f, 0},
  };
  for (const Case& c : cases) {
    const PlayerLevelState states[2] = {c.p1, c.p2};
    const bool present[2] = {c.present1, c.present2};
    const auto common = VantelPlayerProgressPosition::commonPlace(states, present, inverseLength);
    EXPECT_EQ(common.counts, c.counts) << c.what;
    // When nobody counts, only the flag is checked. The other fields carry no meaning.
    if (!c.counts)
      continue;
    EXPECT_NEAR(common.progress, c.progress, 1e-4f) << c.what;
    EXPECT_NEAR(common.lateral, c.lateral, 1e-5f) << c.what;
    EXPECT_NEAR(common.height, c.height, 1e-5f) << c.what;
  }
}

TEST(PlayerProgressPosition, LateralEasesTowardsTheMiddle) {
  // The ends map to 0.25 and 0.75, and inputs outside [0, 1] give the same result as the nearest
  // end. Values between are pulled less the nearer they lie to the middle: 0.25 gives 0.3125, not
  // the 0.375 a straight line would give.
  const float cases[][2] = {{-0.5f, 0.25f},   {0.0f, 0.25f}, {0.25f, 0.3125f}, {0.5f, 0.5f},
                            {0.75f, 0.6875f}, {1.0f, 0.75f}, {2.0f, 0.75f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(VantelPlayerProgressPosition::easeLateral(c[0]), c[1]) << c[0];
}

TEST_F(ProgressTriggerTest, ProgressPositionFollowsAndTheMaximumNeverFalls) {
  auto* follower = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  auto* position = new VantelPlayerProgressPosition();
  ASSERT_EQ(follower->AddComponent(position), 1);
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  // Progress goes 0.2, 0.5, 0.3 over three callbacks. The current progress follows the last value,
  // while the maximum keeps 0.5.
  for (float p : {0.2f, 0.5f, 0.3f}) {
    PlayerLevelState s = state(p, 0.5f, 4.0f);
    manager.setPlayerLevelState(P1, s);
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback2);
  }
  EXPECT_FLOAT_EQ(manager.getCurrentProgress(), 0.3f);
  EXPECT_FLOAT_EQ(manager.getMaximumProgress(), 0.5f);
  // At progress 0.3 and lateral 0.5 the follower is expected at x 300 and y 5. z is taken straight
  // from the state's height of 4.
  EXPECT_NEAR(follower->GetPosition().x, 300.0f, 1e-2f);
  EXPECT_NEAR(follower->GetPosition().y, 5.0f, 1e-3f);
  EXPECT_FLOAT_EQ(follower->GetPosition().z, 4.0f);
  // Resetting the level states is the only step here that brings the maximum back to 0.
  manager.resetLevelstates();
  EXPECT_FLOAT_EQ(manager.getMaximumProgress(), 0.0f);
}

// With mSetTimeOfDayToProgress the players' progress is the renderer's day
// time: the light of the frames drawn at two places along the track.
TEST_F(ProgressTriggerTest, TheDayFollowsTheProgressWhenTheLevelAsksForIt) {
  // The null backend lets Vision::Init and rendering run without a real display.
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  VisAppConfig_cl config;
  config.m_iWidth = 640;
  config.m_iHeight = 360;
  ASSERT_TRUE(Vision::Init(config));
  // If no view was drawn, the failure is recorded and a default view is returned, so the checks
  // below never read past an empty list.
  auto lightOfAFrame = [] {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    const VDrawList& f = Vision::Renderer.getLastFrame();
    EXPECT_FALSE(f.views.empty());
    return f.views.empty() ? VRenderView() : f.views.front();
  };
  manager.spawnPlayerBuggy(hkvVec3(5, 5, 1), hkvVec3(), P1, true, false);
  // Each pass makes its own follower and removes it at the end. Processing the message queue
  // finishes the removal, so the second pass does not see the first pass's component.
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "asked" : "not asked");
    auto* follower = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    auto* position = new VantelPlayerProgressPosition();
    position->mSetTimeOfDayToProgress = asked ? TRUE : FALSE;
    ASSERT_EQ(follower->AddComponent(position), 1);
    // Half-way is noon: white light from high above.
    manager.setPlayerLevelState(P1, state(0.5f, 0.5f, 1.0f));
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback2);
    const VRenderView noon = lightOfAFrame();
    // Near the end it is night: dim blue moonlight.
    manager.setPlayerLevelState(P1, state(0.97f, 0.5f, 1.0f));
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback2);
    const VRenderView night = lightOfAFrame();
    if (!asked) {
      // Without the flag, both frames keep the default light direction and a blue channel of 1,
      // whatever the progress.
      for (const VRenderView* v : {&noon, &night}) {
        EXPECT_FALSE(v->timeOfDayActive);
        EXPECT_EQ(v->lightDir, VRenderView().lightDir);
        EXPECT_EQ(v->lightColor[2], 1.0f);
      }
    } else {
      EXPECT_FLOAT_EQ(noon.dayTime, 0.5f);
      EXPECT_LT(noon.lightDir.z, -0.8f);
      EXPECT_GT(noon.lightColor[0], 0.9f);
      EXPECT_GT(noon.lightColor[2], 0.85f);
      EXPECT_FLOAT_EQ(night.dayTime, 0.97f);
      EXPECT_LT(night.lightColor[0], 0.4f);
      EXPECT_GT(night.lightColor[2], night.lightColor[0]);
      EXPECT_LT(night.ambient, noon.ambient);
    }
    follower->Remove();
    Vision::Game.ProcessMessageQueue();
  }
  // The world is torn down before the engine, because Vision::Init was called only in this test.
  Vision::DeInitWorld();
  Vision::DeInit();
}

// --- script triggers -------------------------------------------------------------

// Start and maximum progress over the ticks against triggers at 0.2, 0.4 and
// 0.6: each fires once, in the order the progress passes them, with its own
// place; one behind the players' start gives up silently.
TEST_F(ProgressTriggerTest, ScriptTriggersFireOnceInTrackOrder) {
  // The triggers sit at 600, 200 and 400 units, which is progress 0.6, 0.2 and 0.4.
  trigger<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "t60", 600.0f);
  trigger<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "t20", 200.0f);
  auto* t40 = trigger<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "t40", 400.0f);
  // Moved to y 2 and placed on the track again, t40 reports a lateral value of 0.200, while the
  // others report 0.500.
  t40->SetPosition(hkvVec3(400.0f, 2.0f, 0.0f));
  t40->placeOnTrack(true);
  auto* behind = trigger<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "behind", 50.0f);
  struct Tick {
    float start, maximum;
    std::vector<std::string> events;
  };
  // A maximum of exactly 0.2 does not yet fire t20. All three triggers fire in the single tick
  // where the maximum jumps to 0.65, and nothing fires again at 0.9. The trigger at 50 units
  // (0.05) lies behind the start of 0.1.
  const Tick ticks[] = {
      {-999.0f, 0.0f, {}},
      {0.1f, 0.1f, {}},
      {0.1f, 0.2f, {}},
      {0.1f,
       0.65f,
       {"OnPlayerProgress t60 nil 0.600 0.500", "OnPlayerProgress t20 nil 0.200 0.500",
        "OnPlayerProgress t40 nil 0.400 0.200"}},
      {0.1f, 0.9f, {}},
  };
  for (const Tick& t : ticks) {
    progress(t.start, t.maximum);
    EXPECT_EQ(events(), t.events) << t.maximum;
  }
  EXPECT_TRUE(behind->isDone());
  EXPECT_FALSE(behind->hasFired());
}

TEST_F(ProgressTriggerTest, InactiveAndEditorTriggersStayQuiet) {
  // Deactivated before its place is read, the trigger is done at once.
  auto* inactive = place<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "off", 100.0f);
  inactive->mActive = FALSE;
  inactive->OnDeserializationCallback();
  EXPECT_TRUE(inactive->isDone());
  auto* edited = trigger<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "edited", 100.0f);
  // In editor mode the passed progress leaves the trigger undone. Once editor mode is left, the
  // same progress fires it, with progress 0.100 and lateral 0.500.
  Vision::Editor.SetInEditor(true);
  progress(0.0f, 0.5f);
  EXPECT_FALSE(edited->isDone());
  Vision::Editor.SetInEditor(false);
  progress(0.0f, 0.5f);
  EXPECT_EQ(events(), std::vector<std::string>{"OnPlayerProgress edited nil 0.100 0.500"});
}

TEST_F(ProgressTriggerTest, OffTheMapATriggerWarnsAndNeverFires) {
  // The fourth argument of 40 puts this trigger where the sector mapping finds no place. It then
  // keeps 999 as its progress, so even 0.99 never reaches it.
  auto* off = place<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "off", 100.0f, 40.0f);
  off->OnDeserializationCallback();
  sectorsRead();
  EXPECT_TRUE(capture.saw("VantelTriggerOnPlayerProgress hat keine sinnvolle Interpolation"));
  progress(0.0f, 0.99f);
  EXPECT_FALSE(off->hasFired());
  EXPECT_FLOAT_EQ(off->getProgress(), 999.0f);
}

// A script that cannot take the progress gets no event, and the trigger
// still counts as done once the players pass it: it warns once, naming the
// script, and the game goes on. An empty script is also reported when it
// loads.
TEST_F(ProgressTriggerTest, AScriptThatCannotTakeTheProgressIsPassedWithAWarning) {
  const struct {
    const char* what;
    const char* text;
    const char* why;
  } cases[] = {
      {"empty", "", "has no function OnPlayerProgress"},
      {"blank", "\n  \n", "has no function OnPlayerProgress"},
      {"other handlers only", "function OnSpawn(self, buggy) end\n", "has no function OnPlayerProgress"},
      {"damaged", "function OnPlayerProgress(self\n", "does not run"},
  };
  // Counts the warnings that name both "gets no event" and this script's file; each match adds 1
  // through the bool.
  const auto warningsAbout = [&](const std::string& file) {
    int count = 0;
    for (const std::string& w : capture.warnings)
      count += w.find("gets no event") != std::string::npos && w.find(file) != std::string::npos;
    return count;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = std::string("scripts/levels/") + c.what + ".lua";
    writeTextFile(data.file(file.c_str()), c.text);
    auto* t = place<VantelTriggerOnPlayerProgress>("VantelTriggerOnPlayerProgress", "finish", 300.0f, 5.0f, 0.0f,
                                                   file.c_str());
    t->OnDeserializationCallback();
    // The "is empty" report is expected only for the empty and the blank script.
    EXPECT_EQ(capture.saw("is empty"), std::string(c.what) == "empty" || std::string(c.what) == "blank");
    // At 0.1 the trigger at 0.3 is not yet passed, but the single warning has already been given.
    progress(0.0f, 0.1f);
    EXPECT_EQ(warningsAbout(file), 1);
    EXPECT_TRUE(capture.saw(c.why));
    EXPECT_FALSE(t->isDone());
    // Passing 0.3 marks the trigger done and fired, even though the script got no event.
    progress(0.0f, 0.35f);
    EXPECT_TRUE(t->isDone());
    EXPECT_TRUE(t->hasFired());
    progress(0.0f, 0.5f);
    EXPECT_EQ(warningsAbout(file), 1) << "said once";
    EXPECT_TRUE(capture.fatals.empty());
    EXPECT_TRUE(events().empty());
    // The capture is cleared so the next case counts only its own warnings.
    capture.clear();
  }
  // A trigger without a script only marks a place.
  VisBaseEntity_cl* bare = Vision::Game.CreateEntity("VantelTriggerOnPlayerProgress", hkvVec3(100, 5, 0));
  auto* plain = static_cast<VantelTriggerOnPlayerProgress*>(bare);
  plain->OnDeserializationCallback();
  progress(0.0f, 0.15f);
  EXPECT_TRUE(plain->hasFired());
  EXPECT_TRUE(capture.fatals.empty());
}

// --- enemy spawn points ------------------------------------------------------------

TEST_F(ProgressTriggerTest, SpawnPointHandsTheScriptItsEnemyOnce) {
  // Icon 38 is "aquamotorboat_lvl1" in the key table. Behaviour 2 shows as "driveby" in the event.
  auto* s = place<VantelTriggerEnemyOnPlayerProgress>("VantelTriggerEnemyOnPlayerProgress", "spawn", 300.0f);
  s->mIcon = 38;
  s->mFrontBack = 1;
  s->mBehaviour = 2;
  s->mFrontBackOffsetScreenrelative = 0.5f;
  s->mScoreFactor = 2.0f;
  s->mEnemyCount = 3;
  s->OnDeserializationCallback();
  // The spawn point at 0.3 stays quiet at 0.2. It fires once by 0.5 and not again at 0.6. After
  // the type, the event carries front/back 1, the behaviour, offset 0.5 and score factor 2.0. The
  // two values of 1.0 come from fields this test leaves unset, and the count of 3 comes last.
  progress(0.0f, 0.2f);
  EXPECT_TRUE(events().empty());
  progress(0.0f, 0.5f);
  progress(0.0f, 0.6f);
  EXPECT_EQ(events(),
            std::vector<std::string>{
                "OnPlayerProgress spawn nil 0.300 0.500 aquamotorboat_lvl1 1 driveby 0.5 2.0 1.0 1.0 3"});
}

// Per difficulty the spawn point fires or not, but its factors enter the
// level's sums whenever it is active.
TEST_F(ProgressTriggerTest, DifficultyFiltersTheSpawnNotTheRewardSums) {
  struct Case {
    Difficulty::Enum difficulty;
    BOOL easy, normal, hard, active;
    bool fires;
    float scoreSum;
  };
  // A hard game with only easy and normal allowed does not fire, and neither does an easy game
  // with easy off. An inactive spawn point neither fires nor adds its 1.5 to the score sum.
  const Case cases[] = {
      {Difficulty::Hard, TRUE, TRUE, FALSE, TRUE, false, 1.5f},
      {Difficulty::Hard, FALSE, FALSE, TRUE, TRUE, true, 1.5f},
      {Difficulty::Easy, FALSE, TRUE, TRUE, TRUE, false, 1.5f},
      {Difficulty::Normal, TRUE, TRUE, TRUE, FALSE, false, 0.0f},
  };
  for (const Case& c : cases) {
    // The sums are reset each case, so the expected 1.5 is this case's share alone.
    levels.resetLevelInfo();
    manager.setDifficulty(c.difficulty);
    auto* s =
        place<VantelTriggerEnemyOnPlayerProgress>("VantelTriggerEnemyOnPlayerProgress", "spawn", 300.0f);
    s->mTriggerOnEasy = c.easy;
    s->mTriggerOnNormal = c.normal;
    s->mTriggerOnHard = c.hard;
    s->mActive = c.active;
    s->mScoreFactor = 1.5f;
    s->mGoldFactor = 0.0f; // a factor of 0 adds nothing
    s->OnDeserializationCallback();
    s->addFactorsToLevel();
    EXPECT_FLOAT_EQ(levels.enemyScoreFactorSum, c.scoreSum);
    EXPECT_FLOAT_EQ(levels.enemyGoldFactorSum, 0.0f);
    progress(0.0f, 0.5f);
    EXPECT_EQ(events().size(), c.fires ? 1u : 0u) << c.difficulty;
    // Removing and settling keeps the next case's "spawn" point alone in the world.
    s->Remove();
    settle();
  }
}

TEST_F(ProgressTriggerTest, OnAClientTheSpawnPointNeverFires) {
  // As a client the spawn point sends no event, but it still counts as done once passed.
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  auto* s = place<VantelTriggerEnemyOnPlayerProgress>("VantelTriggerEnemyOnPlayerProgress", "spawn", 300.0f);
  s->OnDeserializationCallback();
  progress(0.0f, 0.5f);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(s->isDone());
}

TEST(EnemySpawnKeys, KeysByIndex) {
  VantelTriggerEnemyOnPlayerProgress::initKeyTables();
  struct Case {
    int key;
    const char* type;
    const char* behaviour;
  };
  // Index 38 is the last filled entry: 39 and -1 give empty names. Index 4 has an enemy type but
  // no behaviour.
  const Case cases[] = {{0, "aquamotortube_lvl1", "default"},
                        {3, "blitzenmeister_lvl2", "jumpout"},
                        {4, "driller_lvl1", ""},
                        {38, "aquamotorboat_lvl1", ""},
                        {39, "", ""},
                        {-1, "", ""}};
  for (const Case& c : cases) {
    EXPECT_STREQ(VantelTriggerEnemyOnPlayerProgress::getEnemyTypeIconFromKey(c.key), c.type) << c.key;
    EXPECT_STREQ(VantelTriggerEnemyOnPlayerProgress::getBehaviourIconFromKey(c.key), c.behaviour) << c.key;
  }
}

TEST_F(ProgressTriggerTest, WrongArchiveVersionsAreFatal) {
  struct Case {
    const char* className;
    const char* text;
  };
  const Case cases[] = {
      {"VantelTriggerOnPlayerProgress", "VantelTriggerOnPlayerProgress! Der Export"},
      {"VantelTriggerEnemyOnPlayerProgress", "VantelTriggerEnemyOnPlayerProgress! Der Export"}};
  for (const Case& c : cases) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(c.className, hkvVec3());
    // The bytes of the base class alone give the offset where this class's own data begins. The
    // byte at that offset is overwritten, and the expected fatal message shows it is read as the
    // version.
    std::vector<unsigned char> bytes = archiveBytes([&](VArchive& ar) { e->Serialize(ar); });
    const std::vector<unsigned char> base =
        archiveBytes([&](VArchive& ar) { e->VisBaseEntity_cl::Serialize(ar); });
    bytes[base.size()] = 9;
    EXPECT_FALSE(readArchive(bytes, [&](VArchive& ar) { e->Serialize(ar); })) << c.className;
    EXPECT_TRUE(capture.sawFatal(c.text)) << c.className;
  }
}

// A point exactly on the edge two sectors share lies on the road: rounding
// must not let it fall between them (here the finish of a generated level,
// on a road heading 30 degrees).
TEST(SectorEdges, APointOnASharedEdgeIsOnTheTrack) {
  VantelSectorMapper mapper;
  // The two sectors share the edge from corners[1] to corners[3]. The query point is that edge's
  // midpoint, (165.782+172.782)/2 and (56.78+44.656)/2. It therefore lies half-way along the
  // two-sector track and in the middle across it.
  const hkvVec2 corners[] = {{162.317993f, 54.779999f}, {165.781998f, 56.779999f}, {169.246002f, 58.779999f},
                             {172.781998f, 44.655998f}, {169.317993f, 42.655998f}, {176.246002f, 46.655998f}};
  mapper.appendSector(corners[0], corners[1], corners[3], corners[4]);
  mapper.appendSector(corners[1], corners[2], corners[5], corners[3]);
  const SectorInterpolationParams where =
      mapper.getSectorInterpolationFromWorldPos(hkvVec2(169.281998f, 50.717999f));
  ASSERT_TRUE(where.isOnTrack());
  EXPECT_NEAR(where.progress, 0.5f, 1e-4f);
  EXPECT_NEAR(where.lateral, 0.5f, 1e-4f);
}
