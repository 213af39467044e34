// Paid-out pick-ups seen on the HUD at 1280 x 720 on a fixed clock: the
// coin and the crystal fly from the pick-up to their symbols on the
// player's panel, the score star pops up and goes, and nothing pays twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "combat/VantelCollectable.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelServices.h"
#include "players/VantelCollectableManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/gui/VantelHUDPickUps.h"
#include "presentation/gui/VantelInGameGUI.h"

namespace {

constexpr const char* kGold = "textures/gui/hud_pickup_gold.dds";
constexpr const char* kTorvalen = "textures/gui/hud_pickup_torvalen.dds";
constexpr const char* kScore = "textures/gui/hud_pickup_score.dds";

class PickUpFlights : public GUITest {
protected:
  int startWidth() const override { return 1280; }
  int startHeight() const override { return 720; }

  void SetUp() override {
    GUITest::SetUp();
    if (skipped)
      return;
    // The images fly on the engine's time step: the test's clock.
    previousTimer = Vision::GetTimer();
    Vision::SetTimer(timer);
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    VantelCollectableManager::sGlobalManager = new VantelCollectableManager();
    VantelInGameGUI::sGlobalManager = new VantelInGameGUI();
    VantelInGameGUI::GlobalManager().init();
  }
  void TearDown() override {
    if (!skipped) {
      Vision::DeInitWorld();
      destroy(VantelInGameGUI::sGlobalManager);
      destroy(VantelCollectableManager::sGlobalManager);
      destroy(VantelPlayerManager::sGlobalManager);
      Vision::SetTimer(previousTimer);
      previousTimer = nullptr;
    }
    GUITest::TearDown();
  }

  // A frame of the game: the GUI phases with the manager's tick, then the
  // removals.
  void gameFrame() {
    step();
    Vision::Game.ProcessMessageQueue();
  }

  VantelBaseEntity* entityAt(const hkvVec3& at) {
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", at));
  }

  // The middle of the one visible quad with the texture; false without one.
  bool centreOf(const char* texture, hkvVec2& centre) {
    const auto quads = frame().getVisibleQuads(texture);
    if (quads.size() != 1)
      return false;
    const VRectanglef r = quads[0]->getQuadBounds();
    centre = hkvVec2((r.m_vMin.x + r.m_vMax.x) * 0.5f, (r.m_vMin.y + r.m_vMax.y) * 0.5f);
    return true;
  }

  VSmartPtr<IVTimer> previousTimer;
};

} // namespace

TEST_F(PickUpFlights, PaidOutRewardsFlyToTheirPlayersSymbolsAndPayOnce) {
  struct Case {
    const char* name;
    PlayerNumber::Enum player;
    float gold, torvalen, score;
    // Panel texel of the symbol the image lands on (as on player 1's panel;
    // the other panel is its mirror image), or none for the score alone.
    const char* flying;
    float symbolX, symbolY;
  };
  const Case cases[] = {
      {"gold, player 1", PlayerNumber::Player1, 25.0f, 0.0f, 0.0f, kGold, 132.0f, 33.0f},
      // Player 2's coin stands before its gold number, further in.
      {"gold, player 2", PlayerNumber::Player2, 25.0f, 0.0f, 0.0f, kGold, 320.0f, 33.0f},
      {"torvalen, player 1", PlayerNumber::Player1, 0.0f, 15.0f, 0.0f, kTorvalen, 75.0f, 255.0f},
      {"torvalen with score, player 2", PlayerNumber::Player2, 0.0f, 15.0f, 50.0f, kTorvalen, 75.0f, 255.0f},
      {"score alone", PlayerNumber::Player1, 0.0f, 0.0f, 50.0f, nullptr, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool two = c.player == PlayerNumber::Player2;
    setStates({VantelStates::InGame, two ? VantelStates::Multiplayer : VantelStates::SinglePlayer});
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    players.resetLevelstates();
    steps(90); // the panels slide in

    // The buggy stands 20 m ahead of the camera; the pick-up, claimed by its
    // player, lies within reach and pays out in the first tick.
    const hkvVec3 buggyAt(20.0f, 0.0f, 0.0f);
    players.initPlayer(c.player, entityAt(buggyAt));
    players.setPlayerTrackPosition(c.player, buggyAt, hkvVec3(0, 1, 0), -1.0f, 0.0f);
    auto* pickUp = new VantelCollectable();
    pickUp->mStartWithRandomDir = FALSE;
    pickUp->mCountAsScoreCoin = FALSE;
    pickUp->mCollectedByPlayer = c.player;
    pickUp->mGold = c.gold;
    pickUp->mTorvalen = c.torvalen;
    pickUp->mScore = c.score;
    const hkvVec3 pickUpAt = buggyAt + hkvVec3(0.0f, 1.0f, 0.0f);
    entityAt(pickUpAt)->AddComponent(pickUp);
    hkvVec2 start;
    ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(pickUpAt, start.x, start.y));
    gameFrame(); // paid out and removed

    // The panel as drawn gives the symbol's place on the screen.
    const auto panels =
        frame().getVisibleQuads(two ? "textures/gui/hud_combimeter_player2.dds" : "textures/gui/hud_combimeter.dds");
    ASSERT_EQ(panels.size(), 1u);
    const VRectanglef panel = panels[0]->getQuadBounds();
    const float u = two ? 400.0f - c.symbolX : c.symbolX;
    const hkvVec2 symbol(panel.m_vMin.x + u / 400.0f * panel.GetSizeX(),
                         panel.m_vMin.y + c.symbolY / 316.0f * panel.GetSizeY());

    // Frames until the images' entities have gone (at most 3 s); where the
    // flying image was seen, and whether the star showed.
    std::vector<hkvVec2> path;
    bool starSeen = false;
    for (int i = 0; i < 180 && Vision::Game.CountEntities() > 1; ++i) {
      gameFrame();
      hkvVec2 at;
      if (c.flying && centreOf(c.flying, at))
        path.push_back(at);
      starSeen = starSeen || centreOf(kScore, at);
    }
    if (c.flying) {
      ASSERT_GE(path.size(), 5u) << "the image is seen in flight";
      // It starts on the pick-up (two frames of its flight at most) and
      // ends on the symbol, coming nearer all the way.
      EXPECT_LE((path.front() - start).getLength(), 40.0f);
      EXPECT_NEAR(path.back().x, symbol.x, 12.0f);
      EXPECT_NEAR(path.back().y, symbol.y, 12.0f);
      for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_LE((path[i] - symbol).getLength(), (path[i - 1] - symbol).getLength() + 0.01f) << i;
    } else {
      EXPECT_TRUE(frame().getVisibleQuads(kGold).empty());
    }
    EXPECT_EQ(starSeen, c.score > 0.0f);
    EXPECT_TRUE(frame().getVisibleQuads(kGold).empty());
    EXPECT_TRUE(frame().getVisibleQuads(kTorvalen).empty());
    EXPECT_TRUE(frame().getVisibleQuads(kScore).empty());

    // Paid once, by the pick-up, to its player alone.
    const PlayerLevelState& s = players.getPlayerLevelState(c.player);
    EXPECT_FLOAT_EQ(s.gold, c.gold);
    EXPECT_FLOAT_EQ(s.score, c.score);
    const PlayerNumber::Enum other = two ? PlayerNumber::Player1 : PlayerNumber::Player2;
    EXPECT_FLOAT_EQ(players.getPlayerLevelState(other).score, 0.0f);
    EXPECT_EQ(Vision::Game.CountEntities(), 1) << "only the buggy is left";
    players.deInitPlayer(c.player, nullptr);
    Vision::DeInitWorld();
  }
}

TEST_F(PickUpFlights, WithoutAHudNothingIsSpawned) {
  VantelInGameGUI* hud = VantelInGameGUI::sGlobalManager;
  VantelInGameGUI::sGlobalManager = nullptr;
  VantelHUDPickUps::showPayOut(0, hkvVec3(20, 0, 0), true, true, true);
  float x = 0.0f, y = 0.0f;
  EXPECT_FALSE(VantelHUDPickUps::getCounterPosition(0, VantelHUDPickUps::Counter::Gold, x, y));
  VantelInGameGUI::sGlobalManager = hud;
  EXPECT_EQ(Vision::Game.CountEntities(), 0);
}

// A coin still on its way when the level stops being played goes at once:
// the results and the pause stop the game's clock (its flight would stand
// still over them) and the HUD slides away; a level left has no HUD.
TEST_F(PickUpFlights, AFlightEndsWhenTheLevelStopsBeingPlayed) {
  using S = VantelStates;
  struct Case {
    const char* name;
    VantelGlobalStates states;
    bool clockStops;
  };
  const Case cases[] = {
      {"the results come up", {S::InGame, S::SinglePlayer, S::LevelComplete}, false},
      {"the results stop the clock", {S::InGame, S::SinglePlayer, S::LevelComplete}, true},
      {"the pause menu", {S::InGame, S::SinglePlayer, S::MenuVisible}, true},
      {"on to the shop", {S::SinglePlayer, S::ShopKeeperLevel, S::ChillOutArea, S::Loading}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStates({S::InGame, S::SinglePlayer});
    steps(90); // the panels slide in
    VantelHUDPickUps::showPayOut(0, hkvVec3(20.0f, 0.0f, 1.0f), true, false, false);
    for (int i = 0; i < 5; ++i)
      gameFrame();
    ASSERT_EQ(frame().getVisibleQuads(kGold).size(), 1u) << "in flight";
    ASSERT_EQ(Vision::Game.CountEntities(), 1);

    VantelStateMachine::GlobalManager().resetStates(c.states);
    if (c.clockStops)
      Vantel::pauseGame();
    gameFrame();
    EXPECT_TRUE(frame().getVisibleQuads(kGold).empty());
    EXPECT_EQ(Vision::Game.CountEntities(), 0);
    // Nothing brings it back while the results or the menu stay up.
    for (int i = 0; i < 60; ++i)
      gameFrame();
    EXPECT_TRUE(frame().getVisibleQuads(kGold).empty());
    if (c.clockStops)
      Vantel::unpauseGame();
    Vision::DeInitWorld();
  }
}
