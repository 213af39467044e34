// The in-game HUD following the player records, checked in the recorded
// frame, and its progress bar over the story's levels as the build makes
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "StoryTracks.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelCheckpointEntity.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTriggerOnPlayerProgress.h"
#include "presentation/gui/VantelInGameGUI.h"

class HUD : public GUITest {
protected:
  void SetUp() override {
    GUITest::SetUp();
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    VantelInGameGUI::sGlobalManager = new VantelInGameGUI();
    VantelInGameGUI::GlobalManager().init();
    setStates({VantelStates::InGame, VantelStates::SinglePlayer});
    steps(90); // the panel slides in
  }
  void TearDown() override {
    destroy(VantelInGameGUI::sGlobalManager);
    destroy(VantelPlayerManager::sGlobalManager);
    GUITest::TearDown();
  }
  VantelHUDPlayerPanel& panel(int p) { return *VantelInGameGUI::GlobalManager().panels[p]; }
  void setLevelState(float health, float torvalen, float score, float gold) {
    PlayerLevelState s = VantelPlayerManager::GlobalManager().getPlayerLevelState(PlayerNumber::Player1);
    s.healthFraction = health;
    s.torvalenFraction = torvalen;
    s.score = score;
    s.gold = gold;
    VantelPlayerManager::GlobalManager().setPlayerLevelState(PlayerNumber::Player1, s);
  }
  VRectanglef quadOf(const char* texture) {
    auto q = frame().getVisibleQuads(texture);
    EXPECT_EQ(q.size(), 1u) << texture;
    return q.empty() ? VRectanglef() : q[0]->getQuadBounds();
  }
};

TEST_F(HUD, BarsAndNumbersFollowThePlayerRecord) {
  setLevelState(1.0f, 1.0f, 1234.6f, 250.0f);
  step();
  const VDrawList& f = frame();
  EXPECT_EQ(f.getTexts("001235").size(), 1u);
  EXPECT_EQ(f.getTexts("000250").size(), 1u);
  const VRectanglef full = quadOf("textures/gui/hud_healthbar.dds");
  EXPECT_NEAR(full.m_vMin.y, 120.0f, 0.5f);
  EXPECT_NEAR(full.GetSizeY(), 174.0f, 0.5f);
  // A loss shows at once, a gain fills in over about two seconds.
  setLevelState(0.6f, 1.0f, 1234.6f, 250.0f);
  step();
  VRectanglef hurt = quadOf("textures/gui/hud_healthbar.dds");
  EXPECT_NEAR(hurt.m_vMin.y, 120.0f + 0.4f * 174.0f, 0.5f);
  EXPECT_NEAR(hurt.m_vMax.y, full.m_vMax.y, 0.5f);
  setLevelState(1.0f, 1.0f, 1234.6f, 250.0f);
  steps(30);
  EXPECT_LT(panel(0).healthShown, 0.95f);
  steps(150);
  EXPECT_GT(panel(0).healthShown, 0.99f);
  // Torvalen follows fast.
  setLevelState(1.0f, 0.5f, 1234.6f, 250.0f);
  steps(20);
  const VRectanglef torvalen = quadOf("textures/gui/hud_torvalenbar.dds");
  EXPECT_NEAR(torvalen.m_vMin.y, 121.0f + 0.5f * 165.0f, 1.0f);
  // No secondary weapon: none of its images.
  EXPECT_TRUE(frame().getVisibleQuads("textures/gui/hud_secondaryweapon_player1.dds").empty());
  PlayerGlobalState g;
  g.secondaryWeaponId = 3;
  VantelPlayerManager::GlobalManager().setPlayerGlobalState(PlayerNumber::Player1, g);
  step();
  EXPECT_EQ(frame().getVisibleQuads("textures/gui/hud_secondaryweapon_player1.dds").size(), 1u);
  // Player 2's panel stays out in single player; DisableGUI hides at once.
  EXPECT_TRUE(frame().getVisibleQuads("textures/gui/hud_combimeter_player2.dds").empty());
  setStates({VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::DisableGUI});
  steps(2);
  EXPECT_TRUE(frame().getVisibleQuads("textures/gui/hud_combimeter.dds").empty());
}

// Records from a save or a peer may hold any number: the panel shows it
// held inside the int range, never converting out of range.
TEST_F(HUD, NumbersOutsideTheIntRangeShowHeldAtItsEnds) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {
      {2147483647.0f, "2147483647"}, // gold or score 2^31-1 (2^31 as a float)
      {std::numeric_limits<float>::infinity(), "2147483647"},
      {-3e9f, "-2147483648"},
      {std::numeric_limits<float>::quiet_NaN(), "000000"},
      {99999.4f, "099999"},
  };
  for (const auto& c : cases) {
    setLevelState(1.0f, 1.0f, c.value, c.value);
    step();
    EXPECT_EQ(frame().getTexts(c.shown).size(), 2u) << c.shown;
  }
}

TEST_F(HUD, LowHealthWarnsOncePerDrop) {
  struct Step {
    float health;
    bool low;
  };
  for (Step s : {Step{0.2f, true}, Step{0.1f, true}, Step{0.5f, false}, Step{0.2f, true}}) {
    setLevelState(s.health, 1.0f, 0, 0);
    steps(40);
    EXPECT_EQ(panel(0).healthLow, s.low);
    EXPECT_EQ(panel(0).healthSwing.getFactor() > 0.5f, s.low);
  }
}

TEST_F(HUD, BossBarMessagesCheckpointsSubtitlesAndSlides) {
  VantelInGameGUI& hud = VantelInGameGUI::GlobalManager();
  VantelDamageInfoProperty a, b;
  a.maxDamage = 100;
  b.maxDamage = 200;
  b.damage = 150;
  hud.addBossHealthBarEntry(0, &a);
  hud.addBossHealthBarEntry(0, &b);
  hud.setBossHUDStage(1);
  EXPECT_NEAR(hud.bossBar.getFillFraction(), 1.0f - 150.0f / 300.0f / 3.0f, 1e-5);
  hud.removeBossHealthBarEntry(0, &a);
  EXPECT_NEAR(hud.bossBar.getFillFraction(), 1.0f - 250.0f / 300.0f / 3.0f, 1e-5);
  setStates({VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::BossFight});
  steps(150);
  const VRectanglef fill = quadOf("textures/gui/hud_boss_healthbar_health.dds");
  EXPECT_NEAR(fill.GetSizeX(), 76.0f + 428.0f * (1.0f - 250.0f / 900.0f), 0.5f);
  EXPECT_NEAR(fill.m_vMin.x, 960.0f - 256.0f, 0.5f);

  // A checkpoint half the way along stands in the middle of the bar.
  hud.addCheckpointMarker(0.5f);
  step();
  const VantelHUDImage& flag = *hud.checkpointMarkers[0];
  EXPECT_NEAR(flag.getDrawX() + flag.width / 2,
              hud.progressBackground.getDrawX() + hud.progressBackground.width / 2, 1e-3);

  for (int i = 0; i < 3; ++i)
    hud.addPlayerMessage(VantelLocalizedStrings::Common_Back, 0, i == 0 ? 1.0f : 10.0f);
  steps(60);
  std::vector<float> ys;
  for (auto& m : hud.messages[0])
    ys.push_back(m->text.y);
  EXPECT_EQ(ys, (std::vector<float>{320, 370, 420}));
  steps(60);
  steps(60); // the first has left; the others moved up within 1 s
  ys.clear();
  for (auto& m : hud.messages[0])
    ys.push_back(m->text.y);
  EXPECT_EQ(ys, (std::vector<float>{320, 370}));

  hud.setSubtitle(VantelLocalizedStrings::Common_Back, 0.0f);
  EXPECT_FLOAT_EQ(hud.subtitleRemaining, 5.0f);
  hud.addSlide("textures/slides/no_such_slide.dds", 1.0f, false, false);
  EXPECT_TRUE(hud.slides.empty());
  hud.addSlide("textures/slides/slide00.dds", 0.5f, false, false);
  EXPECT_EQ(frame().getVisibleQuads("textures/slides/slide00.dds").size(), 1u);
  steps(31);
  EXPECT_TRUE(hud.slides.empty());
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  EXPECT_TRUE(hud.checkpointMarkers.empty());
  EXPECT_EQ(hud.subtitle.color.a, 0);

  // What the level shows goes with it: a message still up when the level
  // ends is not drawn over the next scene.
  steps(2);
  const std::vector<std::string> without = frame().getTextLines();
  VantelStringLocalizationManager::GlobalManager().updateLocalizedString(VantelLocalizedStrings::InGame_Checkpoint,
                                                                         "Checkpoint!", true);
  hud.addPlayerMessage(VantelLocalizedStrings::InGame_Checkpoint, 0, 0.0f);
  steps(30);
  EXPECT_FALSE(frame().getTexts("Checkpoint!").empty());
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  steps(2);
  EXPECT_TRUE(frame().getTexts("Checkpoint!").empty());
  EXPECT_EQ(frame().getTextLines(), without);
}

// --- the progress bar on the levels of the story ---

namespace {
// The tracks of the story's levels (a boss's too), sorted by name.
std::vector<std::filesystem::path> storyLevels() {
  std::vector<std::filesystem::path> levels;
  for (const char* act : {"riverbed_", "castle_", "underground_", "boss_"}) {
    const std::vector<std::filesystem::path> tracks = storyTracks(act);
    levels.insert(levels.end(), tracks.begin(), tracks.end());
  }
  return levels;
}

std::string levelName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  return info.param.stem().string();
}
} // namespace

// The HUD over a story level as the build makes it, loaded as the game
// loads a level.
class HUDOnAStoryLevel : public HUD, public ::testing::WithParamInterface<std::filesystem::path> {
protected:
  void SetUp() override {
    HUD::SetUp();
    sectors = std::make_unique<VantelSectorMapper>();
    VantelSectorMapper::sGlobalManager = sectors.get();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VantelSectorMapper::sGlobalManager = nullptr;
    sectors.reset();
    HUD::TearDown();
  }
  void load(const std::string& scene) {
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingStarted);
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene(scene.c_str())) << scene << ": " << loader.GetLastError();
    ASSERT_TRUE(sectors->isSectormapperReady()) << scene;
  }
  // The players' furthest progress, one HUD frame later.
  void reach(float progress) {
    VantelPlayerManager::GlobalManager().setMaximumProgress(progress);
    step();
  }
  // Where the middle of the progress marker stands on the drawn bar: 0 at
  // the bar's left end, 1 at its right end.
  float markerOnTheBar() {
    const VRectanglef bar = quadOf("textures/gui/hud_levelprogressbar_bg.dds");
    return (middleOf(quadOf("textures/gui/hud_levelprogressbar_marker.dds")) - bar.m_vMin.x) / bar.GetSizeX();
  }
  static float middleOf(const VRectanglef& quad) { return (quad.m_vMin.x + quad.m_vMax.x) * 0.5f; }

  std::unique_ptr<VantelSectorMapper> sectors;
};

// The road of a story level runs on past its finish (a buggy at full speed
// stays on it behind the results screen), but the progress bar spans the
// road from its start to the finish: when the players cross the finish line
// the marker stands at the bar's end, no nearer the bar's start than the
// finish stood on the road without its run-out, and a player at a
// checkpoint stands at its flag, at every size of the screen. A boss's road
// has no finish and runs to its end: there the bar spans the whole road.
TEST_P(HUDOnAStoryLevel, TheMarkerReachesTheBarsEndAtTheFinish) {
  TrackDescription description;
  TrackGeometry geometry;
  ASSERT_TRUE(buildTrack(GetParam(), description, geometry));
  ASSERT_NO_FATAL_FAILURE(load("levels/" + GetParam().stem().string() + ".vscene"));
  VisBaseEntity_cl* finish = Vision::Game.SearchEntity("level_end");
  if (!description.boss.empty()) {
    EXPECT_EQ(finish, nullptr);
    reach(0.5f);
    EXPECT_NEAR(markerOnTheBar(), 0.5f, 0.002f);
    return;
  }
  ASSERT_NE(finish, nullptr);
  ASSERT_TRUE(finish->IsOfType(VantelTriggerOnPlayerProgress::GetClassTypeId()));
  // The finish goes off once the players' furthest progress passes its own.
  const float finishProgress = static_cast<VantelTriggerOnPlayerProgress*>(finish)->getProgress();
  const float withoutRunOut = finishProgress * sectors->totalLength / geometry.describedLength();
  EXPECT_LT(withoutRunOut, 1.0f);
  std::vector<const VantelCheckpointEntity*> checkpoints;
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    if (entity && entity->IsOfType(VantelCheckpointEntity::GetClassTypeId()))
      checkpoints.push_back(static_cast<const VantelCheckpointEntity*>(entity));
  }
  EXPECT_FALSE(checkpoints.empty());
  const struct { int w, h; } screens[] = {{1024, 576}, {1280, 720}, {1600, 900}, {1920, 1080}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.w) + " x " + std::to_string(screen.h));
    Vision::Video.ChangeScreenResolution(screen.w, screen.h, 0);
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    reach(finishProgress);
    const float shown = markerOnTheBar();
    EXPECT_GE(shown, withoutRunOut);
    EXPECT_NEAR(shown, 1.0f, 0.002f);
    for (const VantelCheckpointEntity* checkpoint : checkpoints) {
      reach(checkpoint->getProgress());
      const float marker = middleOf(quadOf("textures/gui/hud_levelprogressbar_marker.dds"));
      float nearest = std::numeric_limits<float>::max();
      for (const VDrawCommand* flag :
           frame().getVisibleQuads("textures/gui/hud_levelprogressbar_checkpoint.dds"))
        nearest = std::min(nearest, std::abs(middleOf(flag->getQuadBounds()) - marker));
      EXPECT_LT(nearest, 0.5f) << checkpoint->GetObjectKey();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Story, HUDOnAStoryLevel, ::testing::ValuesIn(storyLevels()), levelName);
