// The level manager: which scene each change of the global states loads,
// when it loads, and what happens with missing or empty scene names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/camera/VantelCameraManager.h"

namespace {
using S = VantelStates;

// Every scene the tests load holds one entity whose key is the scene's name.
const char* const kScenes[] = {
    "levels/emptyScene.vscene",     "levels/splash_brindlemoor.vscene",
    "levels/cutscene_outro.vscene", "levels/shop_riverbed.vscene",
    "levels/shop_castle.vscene",    "levels/shop_underground.vscene",
    "levels/test_01.vscene",        "levels/test_02.vscene",
    "levels/test_03.vscene",        "levels/cutscene_before.vscene",
    "levels/cutscene_after.vscene", "levels/override.vscene",
};

// Each test runs against a temporary data folder holding every scene in kScenes. The fixture's
// state machine, level information and player manager are installed as the global managers for the
// test's lifetime. The level manager is created per test through create(), so a test can choose
// its override level and rebuild it.
class LevelManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder is added as a data directory and set as the output directory before any export,
    // so exported scenes land where the level manager later looks them up.
    Vision::File.AddDataDirectory(data.path().c_str(), false);
    Vision::File.SetOutputDirectory(data.path().c_str());
    for (const char* scene : kScenes)
      exportScene(scene);
    // These globals point at fixture members; TearDown sets them back to null so no later test
    // sees a dangling pointer.
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelPlayerManager::sGlobalManager = &players;
    // Level 1 (act 1) has cut-scenes before and after, level 2 (act 2) none,
    // level 3 (act 3) names a cut-scene id that does not exist.
    VantelLevelInfoManager::NUMBER_OF_LEVELS = 4;
    VantelLevelInfoManager::NUMBER_OF_CUTSCENES = 3;
    // There are four slots with indices 0 to 3. Slot 0 keeps its default description and ids 1 to
    // 3 are filled, so an id such as 9 is no level of the game.
    levels.levels.assign(4, VantelLevelDescription());
    for (int id = 1; id <= 3; ++id) {
      levels.levels[id].id = id;
      levels.levels[id].actId = id;
      // For example, id 2 gives "levels/test_02.vscene", which matches an exported scene.
      levels.levels[id].relativeFilename.Format("levels/test_%02d.vscene", id);
    }
    levels.levels[1].cutsceneBeforeId = 1;
    levels.levels[1].cutsceneAfterId = 2;
    // Id 7 lies beyond the three cut-scene slots, so level 3 asks for a cut-scene that does not
    // exist.
    levels.levels[3].cutsceneBeforeId = 7;
    levels.cutscenes.assign(3, VantelCutsceneDescription());
    levels.cutscenes[1].relativeFilename = "levels/cutscene_before.vscene";
    levels.cutscenes[2].relativeFilename = "levels/cutscene_after.vscene";
    levels.startingLevelId = 1;
    players.setCurrentLevelID(1);
    // The timer is held by a smart pointer, and TearDown unhooks it from the engine before the
    // fixture releases it.
    timer = new VDefaultTimer();
    Vision::SetTimer(timer);
  }
  void TearDown() override {
    // The restart test installs a camera manager that lives on its stack and is already gone by
    // now, so the pointer is cleared first.
    VantelCameraManager::sGlobalManager = nullptr;
    // The manager is destroyed while the world and the global managers it was created with still
    // exist.
    manager.reset();
    Vision::DeInitWorld();
    Vision::SetTimer(nullptr);
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    Vision::File.RemoveDataDirectory(data.path().c_str());
  }
  void exportScene(const char* name) {
    Vision::Editor.SetInEditor(true);
    const std::string xml =
        std::string("<scene><object class=\"VisBaseEntity_cl\" key=\"") + name + "\"/></scene>";
    VSceneXmlSource source;
    // The source name is the scene path, and the one entity's key is the same path, which is how
    // loaded() later tells scenes apart.
    ASSERT_TRUE(source.Load(xml.data(), xml.size(), name));
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportScene(name, source.GetObjects()));
    Vision::Editor.SetInEditor(false);
    // The world is emptied after each export, so every test starts with no scene loaded.
    Vision::DeInitWorld();
  }
  void create(const char* overrideLevel = "") {
    // An empty name means no override level.
    manager = std::make_unique<VantelLevelManager>(overrideLevel);
  }
  // A state change as the state machine tells it, then the late frame
  // callback that loads.
  void change(const VantelGlobalStates& set) {
    // resetStates replaces the whole state set; the tick callback then lets listeners react to the
    // new states.
    states.resetStates(set);
    fireWithoutData(Vantel::VantelCallback3);
  }
  void lateFrame() { Vantel::fireWithoutData(Vantel::VantelCallback5); }
  // The loaded scene: the key of the one entity in the world.
  static std::string loaded() {
    // Scenes are checked in kScenes order and the first one whose key entity exists wins. An
    // entity whose key was changed (to "visited" or "played") matches none, so seeing a scene
    // again afterwards proves it was reloaded.
    for (const char* scene : kScenes) {
      if (Vision::Game.SearchEntity(scene))
        return scene;
    }
    return "none";
  }
  static void fireWithoutData(VisCallback_cl& event) { Vantel::fireWithoutData(event); }

  MessageCapture capture;
  TempFolder data{"torvalen-levels"};
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelPlayerManager players;
  // timer is filled in by SetUp; manager stays empty until a test calls create().
  VSmartPtr<VDefaultTimer> timer;
  std::unique_ptr<VantelLevelManager> manager;
};
} // namespace

TEST_F(LevelManagerTest, EachStateLoadsItsSceneOnTheNextLateFrame) {
  create();
  // Constructing the manager loads the empty scene at once, without waiting for a late frame.
  EXPECT_EQ(loaded(), "levels/emptyScene.vscene");
  struct Case {
    const char* name;
    VantelGlobalStates states;
    int level;
    const char* scene;
  };
  const std::vector<Case> cases = {
      {"intro", {S::Intro}, 1, "levels/splash_brindlemoor.vscene"},
      {"main menu", {S::Mainmenu}, 1, "levels/emptyScene.vscene"},
      {"shop act 1", {S::ShopKeeperLevel}, 1, "levels/shop_riverbed.vscene"},
      {"level", {S::InGame, S::Storymode}, 2, "levels/test_02.vscene"},
      {"shop act 2", {S::ShopKeeperLevel, S::Map}, 2, "levels/shop_castle.vscene"},
      {"intro cut-scene", {S::IntroCutscene}, 1, "levels/test_01.vscene"},
      {"shop act 3", {S::ShopKeeperLevel, S::ChillOutArea}, 3, "levels/shop_underground.vscene"},
      {"cut-scene before", {S::CutsceneBeforeLevel, S::Cutscene}, 1, "levels/cutscene_before.vscene"},
      {"cut-scene after", {S::CutsceneAfterLevel, S::Cutscene}, 1, "levels/cutscene_after.vscene"},
      {"outro", {S::Outro}, 1, "levels/cutscene_outro.vscene"},
      {"start screen", {S::StartScreen}, 1, "levels/emptyScene.vscene"},
  };
  // The cases run in order on one manager, so each starts from the previous case's scene. The hub
  // scene follows the level id: 1 gives riverbed, 2 castle and 3 underground.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players.setCurrentLevelID(c.level);
    const std::string before = loaded();
    change(c.states);
    // The tick alone must not load; only the late frame does.
    EXPECT_EQ(loaded(), before) << "loaded inside the state change";
    lateFrame();
    EXPECT_EQ(loaded(), c.scene);
  }
}

// The story moved on from inside the hub (the map's debug completion): the
// hub asked to load loads the hub of the story's act, also when it is the
// one shown, and the end of that load loads nothing more.
TEST_F(LevelManagerTest, AHubAskedToLoadWhileAHubIsShownLoads) {
  create();
  players.setCurrentLevelID(1);
  // The hub is shown first, with Map set.
  change({S::ShopKeeperLevel, S::Map});
  lateFrame();
  ASSERT_EQ(loaded(), "levels/shop_riverbed.vscene");
  Vision::Game.SearchEntity("levels/shop_riverbed.vscene")->SetObjectKey("visited");
  // Loading is requested while the same hub is already shown.
  change({S::ShopKeeperLevel, S::ChillOutArea, S::Loading});
  lateFrame();
  EXPECT_EQ(loaded(), "levels/shop_riverbed.vscene");
  // The rekeyed entity is gone, so the shown hub was loaded afresh rather than kept.
  EXPECT_EQ(Vision::Game.SearchEntity("visited"), nullptr) << "the hub was not loaded again";
  change({S::ShopKeeperLevel, S::ChillOutArea});
  // Once Loading is cleared the load has ended, and an empty pending name means the next late
  // frame loads nothing.
  EXPECT_EQ(manager->getPendingScene(), "");
  // The next act's hub, asked for from inside the hub.
  players.setCurrentLevelID(2);
  change({S::ShopKeeperLevel, S::ChillOutArea, S::Loading});
  lateFrame();
  EXPECT_EQ(loaded(), "levels/shop_castle.vscene");
}

TEST_F(LevelManagerTest, RestartReloadsTheLevelAndOnlyTheLastChangeOfAFrameLoads) {
  create();
  players.setCurrentLevelID(2);
  change({S::InGame});
  lateFrame();
  ASSERT_EQ(loaded(), "levels/test_02.vscene");
  // Mark the loaded level so that a reload shows.
  Vision::Game.SearchEntity("levels/test_02.vscene")->SetObjectKey("played");
  VantelCameraManager cameras;
  VantelCameraManager::sGlobalManager = &cameras;
  // Starting from None makes the switch to FollowTarget below attributable to the restart.
  cameras.activateCamera(CameraType::None);
  change({S::InGame, S::RestartCurrentLevel});
  // The restart flag is consumed inside the state change itself.
  EXPECT_FALSE(states.isStateSet(S::RestartCurrentLevel));
  EXPECT_EQ(cameras.getCurrentCameraType(), CameraType::FollowTarget);
  fireWithoutData(Vantel::VantelCallback3); // back to the level state
  lateFrame();
  EXPECT_EQ(loaded(), "levels/test_02.vscene");
  // "played" is gone, so the same level was loaded again rather than kept.
  EXPECT_EQ(Vision::Game.SearchEntity("played"), nullptr);

  change({S::Mainmenu});
  change({S::Intro});
  // Two changes in one frame leave only the last one pending, so the main menu's empty scene is
  // never loaded.
  EXPECT_EQ(manager->getPendingScene(), "levels/splash_brindlemoor.vscene");
  lateFrame();
  EXPECT_EQ(loaded(), "levels/splash_brindlemoor.vscene");
}

TEST_F(LevelManagerTest, MissingCutscenesAndLevelsNeverLoadAnEmptyName) {
  create();
  struct Case {
    const char* name;
    VantelGlobalStates states;
    int level;
    const char* scene;
    const char* warning;
  };
  // The cases run in order, so the expected scene can be the one left by an earlier case. Level 2
  // has no cut-scenes, so it gives its level or nothing. Level 3's id 7 is unknown, so it gives
  // its level. Level 9 exceeds NUMBER_OF_LEVELS and loads nothing, leaving test_03.
  const std::vector<Case> cases = {
      {"no cut-scene before: the level",
       {S::CutsceneBeforeLevel},
       2,
       "levels/test_02.vscene",
       "no cut-scene before"},
      {"back to the menu", {S::Mainmenu}, 1, "levels/emptyScene.vscene", nullptr},
      {"unknown cut-scene id", {S::CutsceneBeforeLevel}, 3, "levels/test_03.vscene", "no cut-scene before"},
      {"no cut-scene after: nothing",
       {S::CutsceneAfterLevel},
       2,
       "levels/test_03.vscene",
       "no cut-scene after"},
      {"unknown level", {S::InGame}, 9, "levels/test_03.vscene", "no level of the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Warnings are cleared per case, so saw() matches only this case's message.
    capture.warnings.clear();
    players.setCurrentLevelID(c.level);
    change(c.states);
    lateFrame();
    EXPECT_EQ(loaded(), c.scene);
    if (c.warning)
      EXPECT_TRUE(capture.saw(c.warning));
    // Every gap here only warns; none may be fatal.
    EXPECT_TRUE(capture.fatals.empty());
  }
}

TEST_F(LevelManagerTest, TheOverrideLevelReplacesEveryLevelUnlessItDoesNotExist) {
  create("levels/override.vscene");
  for (int level : {1, 2}) {
    players.setCurrentLevelID(level);
    change({S::InGame});
    lateFrame();
    EXPECT_EQ(loaded(), "levels/override.vscene");
    // Going back to the menu makes the next iteration's InGame a real change of state.
    change({S::Mainmenu});
    lateFrame();
  }
  // The first manager is destroyed before the second is built, so only one listens to the
  // callbacks.
  manager.reset();
  capture.warnings.clear();
  create("levels/nothing_here.vscene");
  // The missing override file is reported at construction, and the override is dropped, so level 2
  // loads normally.
  EXPECT_TRUE(capture.saw("does not exist"));
  EXPECT_TRUE(manager->getOverrideLevel().IsEmpty());
  players.setCurrentLevelID(2);
  change({S::InGame});
  lateFrame();
  EXPECT_EQ(loaded(), "levels/test_02.vscene");
}

// The level information keeps the level being played: the level a level
// start loads (or the override level stands in for), unchanged by what
// loads around it and by the player manager moving on to the next level.
TEST_F(LevelManagerTest, StartingALevelTellsTheLevelInformationWhichLevelPlays) {
  struct Case {
    const char* name;
    const char* overrideLevel;
    VantelGlobalStates states;
    int level;
    int playing;
  };
  // One manager is shared across cases, so currentLevelId carries over. Loading the hub at level 3
  // and loading the cut-scene at level 1 both leave it at 2. A level start, the intro cut-scene
  // (which loads test_01) and the level that stands in for a missing cut-scene set it.
  const std::vector<Case> cases = {
      {"level", "", {S::InGame}, 2, 2},
      {"the next level chosen in the hub", "", {S::ShopKeeperLevel}, 3, 2},
      {"cut-scene before", "", {S::CutsceneBeforeLevel, S::Cutscene}, 1, 2},
      {"intro cut-scene", "", {S::IntroCutscene}, 1, 1},
      {"no cut-scene before: the level", "", {S::CutsceneBeforeLevel}, 3, 3},
      {"override level", "levels/override.vscene", {S::InGame}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A manager is built on the first case and rebuilt only when the override level differs from
    // the case's.
    if (!manager || !(manager->getOverrideLevel() == c.overrideLevel)) {
      manager.reset();
      create(c.overrideLevel);
    }
    players.setCurrentLevelID(c.level);
    change(c.states);
    lateFrame();
    EXPECT_EQ(levels.currentLevelId, c.playing);
  }
}

TEST_F(LevelManagerTest, LoadingKeepsTheTimersPauseAndSpeed) {
  create();
  // The timer is frozen and slowed before the load, and both settings must survive it.
  timer->SetFrozen(true);
  timer->SetTimeScale(0.5f);
  change({S::Intro});
  lateFrame();
  EXPECT_TRUE(timer->IsFrozen());
  EXPECT_FLOAT_EQ(timer->GetTimeScale(), 0.5f);
}
