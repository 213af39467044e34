// The AI driver: its driving law, ramming, removal far from the players,
// stun and the weapons' block, targets and fire. A straight 400 m road
// along +y (8 screen units), the players at a quarter of it, one driven unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelBoost.h"
#include "vehicles/VantelImpactInfo.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDegrees = 0.017453292f;
using KI = VantelKIInputScriptable;

struct ShotLog : VantelTriggerShotInterface {
  std::vector<std::string> calls;
  void triggerShot(int slot) override { calls.push_back("trigger " + std::to_string(slot)); }
  void releaseShot(int slot) override { calls.push_back("release " + std::to_string(slot)); }
};

class AIDriverTest : public ::testing::Test {
protected:
  static constexpr float PlayersProgress = 0.25f; // y = 100

  void SetUp() override {
    VantelSectorMapper::sGlobalManager = &mapper;
    mapper.appendSector(hkvVec2(-10, 0), hkvVec2(-10, 400), hkvVec2(10, 400), hkvVec2(10, 0));
    VantelPlayerManager::sGlobalManager = &players;
    players.setProgress(PlayersProgress, PlayersProgress);
    VantelLevelInfoManager::sGlobalManager = &levels;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
  }

  // A unit at `screen` units ahead of the players and lateral position
  // `lateral`, facing along the road, with a driver.
  KI* driven(float screen, float lateral = 0.5f, const char* key = "enemy") {
    unit =
        static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", place(screen, lateral)));
    unit->SetEntityKey(key);
    driver = new KI();
    EXPECT_EQ(unit->AddComponent(driver), 1);
    VantelCompoundInterface* compound = unit->getCompoundInterface();
    input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
    physical = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(compound);
    trigger = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
    trigger->listeners.AppendOnce(&shots);
    return driver;
  }
  static hkvVec3 place(float screen, float lateral) {
    return hkvVec3(-10.0f + 20.0f * lateral, 100.0f + 50.0f * screen, 0.0f);
  }
  // A player's buggy at a place of the road, known to the player manager.
  VantelBaseEntity* playerBuggy(PlayerNumber::Enum number, float screen, float lateral) {
    auto* buggy =
        static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", place(screen, lateral)));
    auto* owner =
        VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(buggy->getCompoundInterface());
    owner->playerNumber = number;
    owner->belongsToPlayer = true;
    players.initPlayer(number, buggy);
    PlayerLevelState state = players.getPlayerLevelState(number);
    state.position = buggy->GetPosition();
    state.trackProgress = PlayersProgress + screen * 50.0f / 400.0f;
    state.lateralPosition = lateral;
    players.setPlayerLevelState(number, state);
    return buggy;
  }
  void update(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      driver->update(kFrame);
  }

  VMessageCapture capture;
  VantelSectorMapper mapper;
  VantelPlayerManager players;
  VantelLevelInfoManager levels;
  VantelBaseEntity* unit = nullptr;
  KI* driver = nullptr;
  VantelInputProperty* input = nullptr;
  VantelPhysicalProperty* physical = nullptr;
  VantelTriggerShotInterfaceCaller* trigger = nullptr;
  ShotLog shots;
};

} // namespace

// The law with the editor's values: throttle from the distance to the
// target along the track (full 0.5 screen units behind it, full brake 0.5
// ahead), never slower than 40 km/h; the angle to drive at from the lateral
// error (20 degrees at 0.4), and steering from that angle against the
// heading (full at 20 degrees).
TEST_F(AIDriverTest, DriveLawOverProgressLateralAndHeadingErrors) {
  struct Case {
    const char* name;
    float ahead;   // target frontBack - progress
    float lateral; // target leftRight - lateral
    float heading; // degrees the unit points left of the track
    float speed;   // m/s
    float throttle;
    float steering;
  };
  const Case cases[] = {
      {"on target", 0.0f, 0.0f, 0.0f, 20.0f, 0.0f, 0.0f},
      {"a screen behind", 1.0f, 0.0f, 0.0f, 20.0f, 1.0f, 0.0f},
      {"just behind", 0.25f, 0.0f, 0.0f, 20.0f, 0.5f, 0.0f},
      {"ahead", -0.25f, 0.0f, 0.0f, 20.0f, -0.5f, 0.0f},
      {"far ahead", -3.0f, 0.0f, 0.0f, 20.0f, -1.0f, 0.0f},
      {"far ahead, standing", -3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
      {"far ahead, 2.5 m/s under 40 km/h", -3.0f, 0.0f, 0.0f, 40.0f / 3.6f - 2.5f, 0.5f, 0.0f},
      {"far ahead, at 40 km/h", -3.0f, 0.0f, 0.0f, 40.0f / 3.6f, -1.0f, 0.0f},
      {"target right", 0.0f, 0.4f, 0.0f, 20.0f, 0.0f, 1.0f},
      {"target a little right", 0.0f, 0.2f, 0.0f, 20.0f, 0.0f, 0.5f},
      {"target left", 0.0f, -0.6f, 0.0f, 20.0f, 0.0f, -1.0f},
      {"pointing 10 degrees left", 0.0f, 0.0f, 10.0f, 20.0f, 0.0f, 0.5f},
      {"pointing 10 degrees right", 0.0f, 0.0f, -10.0f, 20.0f, 0.0f, -0.5f},
      {"pointing 40 degrees right", 0.0f, 0.0f, -40.0f, 20.0f, 0.0f, -1.0f},
      {"target right, pointing right at the angle", 0.0f, 0.4f, -20.0f, 20.0f, 0.0f, 0.0f},
      {"turned round", 0.0f, 0.0f, 180.0f, 20.0f, 0.0f, 0.0f},
  };
  const KI::DriveLaw law;
  for (const Case& c : cases) {
    KI::DriveState s;
    s.progress = 2.0f;
    s.lateral = 0.3f;
    s.dirX = 0.0f;
    s.dirY = 1.0f;
    s.forwardX = -std::sin(c.heading * kDegrees);
    s.forwardY = std::cos(c.heading * kDegrees);
    s.speed = c.speed;
    const KI::DriveOutput out = KI::driveTo(law, s, s.progress + c.ahead, s.lateral + c.lateral);
    EXPECT_NEAR(out.throttle, c.throttle, 1e-4f) << c.name;
    EXPECT_NEAR(out.steering, c.steering, 1e-3f) << c.name;
  }
}

// Degenerate values give finite answers: equal and opposite throttle
// limits, zero ranges, no direction at all.
TEST_F(AIDriverTest, DriveLawGuards) {
  KI::DriveLaw law;
  KI::DriveState s;
  s.speed = 20.0f;
  law.frontBackDiffMax = 0.5f;
  law.frontBackDiffMin = -0.5f;
  EXPECT_FLOAT_EQ(KI::driveTo(law, s, -5.0f, 0.5f).throttle, 1.0f);
  law = KI::DriveLaw();
  law.maxLeftRightOffset = 0.0f;
  law.maxAngleDifferenceSteering = 0.0f;
  const KI::DriveOutput zero = KI::driveTo(law, s, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(zero.steering, 1.0f);
  s = KI::DriveState();
  s.speed = 20.0f;
  s.dirX = s.dirY = std::nanf("");
  s.forwardX = s.forwardY = 0.0f;
  const KI::DriveOutput lost = KI::driveTo(KI::DriveLaw(), s, 0.0f, 0.5f);
  EXPECT_TRUE(std::isfinite(lost.throttle) && std::isfinite(lost.steering));
  EXPECT_FLOAT_EQ(lost.steering, 0.0f);
}

// Ramming steers along the circle through the target, fully beyond 45
// degrees, with the gain 1.7: beyond the plain steering range.
TEST_F(AIDriverTest, RamSteering) {
  struct Case {
    const char* name;
    hkvVec3 target;
    float angle;
  };
  const Case cases[] = {
      {"straight ahead", {0, 20, 0}, 0.0f},
      {"slightly right", {1, 10, 0}, 3.8207f}, // R = 50.5: asin(2 / 51)
      {"slightly left", {-1, 10, 0}, -3.8207f},
      {"close on the right", {1, 1.2f, 0}, 51.0f}, // the circle is too tight
      {"beside, right", {20, 0, 0}, 51.0f},
      {"behind, left", {-5, -20, 0}, -51.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(KI::ramSteeringAngle(hkvVec3(0, 0, 0), hkvVec3(0, 1, 0), c.target), c.angle, 1e-3f) << c.name;
  EXPECT_FLOAT_EQ(KI::ramSteeringAngle(hkvVec3(0, 0, 0), hkvVec3(0, 0, 1), hkvVec3(5, 5, 0)), 0.0f);
  EXPECT_FLOAT_EQ(KI::ramSteeringAngle(hkvVec3(0, 0, 0), hkvVec3(0, 1, 0), hkvVec3(0, 0, 3)), 0.0f);
}

// A unit more than 1.8 screen units ahead of the players or 0.5 behind goes,
// with the message and the level's lost counter, unless the script said
// otherwise.
TEST_F(AIDriverTest, RemovalFarFromThePlayers) {
  struct Case {
    float screen;
    bool deathByScreen;
    bool removed;
  };
  const Case cases[] = {{1.79f, true, false}, {1.81f, true, true},  {-0.49f, true, false},
                        {-0.51f, true, true}, {5.0f, false, false}, {-3.0f, false, false}};
  int lost = 0;
  for (const Case& c : cases) {
    capture.clear();
    driven(c.screen);
    if (!c.deathByScreen)
      driver->disableDeathByScreen();
    driver->startAt(0.5f, 0.0f);
    update(2);
    lost += c.removed;
    EXPECT_EQ(unit->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED), c.removed)
        << c.screen;
    EXPECT_EQ(levels.lostAiCount, lost) << c.screen;
    const std::string progress = std::to_string(PlayersProgress + c.screen * 50.0f / 400.0f).substr(0, 6);
    EXPECT_EQ(capture.sawMessage("!!!!!!   ENEMY LOST  (enemy, prog: " + progress), c.removed) << c.screen;
    Vision::DeInitWorld();
  }
}

// Without a sector map, or off it, the driver leaves the input alone.
TEST_F(AIDriverTest, OffTheMapNothingHappens) {
  driven(0.0f);
  driver->startAt(0.5f, 1.0f, 1);
  driver->addScriptKey(0.5f, 1.0f, 1.0f, 1, AIKeyKind::DriveTo);
  input->throttle = 0.25f;
  unit->SetPosition(hkvVec3(50.0f, 100.0f, 0.0f));
  update(3);
  EXPECT_FLOAT_EQ(input->throttle, 0.25f);
  EXPECT_TRUE(shots.calls.empty());
  VantelSectorMapper::sGlobalManager = nullptr;
  unit->SetPosition(place(0.0f, 0.5f));
  update(3);
  EXPECT_FLOAT_EQ(input->throttle, 0.25f);
  VantelSectorMapper::sGlobalManager = &mapper;
  update();
  EXPECT_FLOAT_EQ(input->throttle, 1.0f);
}

// Following the keys: startAt holds its place, then the next order blends
// there over its duration; fire options switch the primary weapon.
TEST_F(AIDriverTest, FollowsItsOrdersAndFires) {
  driven(0.0f);
  physical->speed = 20.0f;
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.9f, 0.5f, 1.0f, 1, AIKeyKind::DriveTo);
  update();
  EXPECT_EQ(driver->getCurrentKeyIndex(), 1);
  EXPECT_EQ(input->primaryFire, 1);
  EXPECT_NEAR(input->throttle, 0.0f, 0.02f) << "at the start the target is the unit's own place";
  update(59);
  EXPECT_NEAR(input->throttle, 1.0f, 0.02f);
  EXPECT_GT(input->steering, 0.9f) << "the target lies to the right";
  EXPECT_EQ(shots.calls.size(), 60u);
  EXPECT_EQ(shots.calls.back(), "trigger 0");

  // A key added while one runs sends the orders back to the first key: the
  // second one runs once more, then the new one stops the fire.
  driver->addScriptKey(0.5f, 0.5f, 1.0f, 2, AIKeyKind::DriveTo);
  update(125);
  EXPECT_EQ(driver->getCurrentKeyIndex(), 2);
  EXPECT_EQ(input->primaryFire, 0);
  EXPECT_EQ(shots.calls.back(), "release 0");
  const std::size_t released = shots.calls.size();
  update(10);
  EXPECT_EQ(shots.calls.size(), released) << "one release only";

  // Overrides take over the place and hold the keys.
  const int key = driver->getCurrentKeyIndex();
  driver->overrideFrontBack(-1.0f);
  update(120);
  EXPECT_EQ(driver->getCurrentKeyIndex(), key);
  EXPECT_FLOAT_EQ(input->throttle, -1.0f);
  driver->stopOverriding();
  EXPECT_FLOAT_EQ(driver->getOverrideFrontBack(), KI::NoFrontBackOverride);
  EXPECT_FLOAT_EQ(driver->getOverrideLeftRight(), KI::NoLeftRightOverride);
}

// A stunned driver stops everything at once and blocks the unit's weapons;
// the block of a turret on the same unit (target out of view) and the stun
// are one rule: blocked while either holds.
TEST_F(AIDriverTest, StunAndTheSharedWeaponBlock) {
  driven(0.0f);
  driver->startAt(0.5f, 1.0f, 1);
  driver->addScriptKey(0.5f, 1.0f, 5.0f, 1, AIKeyKind::DriveTo);
  update(2);
  ASSERT_EQ(input->primaryFire, 1);
  input->boostWanted = 1;
  driver->pause(0.5f);
  update();
  EXPECT_EQ(input->primaryFire + input->secondaryFire + input->boostWanted, 0);
  EXPECT_FLOAT_EQ(input->throttle, 0.0f);
  EXPECT_FLOAT_EQ(input->steering, 0.0f);
  EXPECT_TRUE(trigger->block);
  trigger->setBlockedOutOfView(true);
  trigger->setBlockedOutOfView(false);
  EXPECT_TRUE(trigger->block) << "still stunned";
  update(30);
  EXPECT_FALSE(trigger->block);
  EXPECT_EQ(driver->getCurrentKeyIndex(), 1) << "the orders wait";
  EXPECT_GT(input->throttle, 0.5f);

  trigger->setBlockedOutOfView(true);
  update(5);
  EXPECT_TRUE(trigger->block) << "the driver leaves the turret's block alone";
  trigger->setBlockedOutOfView(false);
  EXPECT_FALSE(trigger->block);
}

// driveToNearestEnemy looks past the unit itself (it is an enemy too) and
// forgets a target that is destroyed; driveToNearestPlayer takes the nearest
// player's buggy.
TEST_F(AIDriverTest, TargetsOtherThanItself) {
  driven(0.0f, 0.5f);
  levels.addEnemy(unit);
  auto* other =
      static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", place(0.6f, 0.2f)));
  levels.addEnemy(other);
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.3f, -0.2f, 5.0f, 0, AIKeyKind::DriveToNearestEnemy);
  update();
  EXPECT_EQ(driver->getMode(), KI::FollowTarget);
  EXPECT_EQ(driver->getTargetObject(), other);
  other->Remove();
  update();
  EXPECT_EQ(driver->getTargetObject(), nullptr);

  VantelBaseEntity* buggy = playerBuggy(PlayerNumber::Player1, 0.2f, 0.8f);
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.1f, 0.0f, 5.0f, 0, AIKeyKind::DriveToNearestPlayer);
  update(2);
  EXPECT_EQ(driver->getTargetObject(), buggy);
  EXPECT_FLOAT_EQ(KI::lateralNextTo(0.8f, 0.1f, 0.5f), 0.7f);
  EXPECT_FLOAT_EQ(KI::lateralNextTo(0.05f, 0.1f, 0.5f), 0.15f);
  EXPECT_FLOAT_EQ(KI::lateralNextTo(0.95f, 0.1f, 0.99f), 0.85f);
}

// Ramming: lined up behind the player it rams; without a boost it rams
// without one (warning once) instead of breaking off every frame; hitting
// the player breaks the run off.
TEST_F(AIDriverTest, RamsTheNearestPlayer) {
  driven(0.0f, 0.5f);
  VantelBaseEntity* buggy = playerBuggy(PlayerNumber::Player1, 0.0f, 0.5f);
  buggy->SetPosition(place(0.3f, 0.5f)); // ahead, where the ram aims
  PlayerLevelState state = players.getPlayerLevelState(PlayerNumber::Player1);
  state.position = buggy->GetPosition();
  players.setPlayerLevelState(PlayerNumber::Player1, state);
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.0f, 0.0f, 10.0f, 0, AIKeyKind::RamNearestPlayer);
  update();
  EXPECT_EQ(driver->getRamTarget(), PlayerNumber::Player1);
  update(30);
  EXPECT_EQ(driver->getMode(), KI::Ram);
  EXPECT_FLOAT_EQ(input->throttle, 1.0f);
  EXPECT_EQ(input->boostWanted, 0);
  EXPECT_EQ(capture.warnings.size(), 1u);
  EXPECT_TRUE(capture.saw("keinen VantelBoost"));

  VantelImpactInfo hit;
  hit.sensorEntity = unit;
  hit.otherEntity = buggy;
  driver->onImpact(&hit);
  EXPECT_EQ(driver->getMode(), KI::LineUpForRam);
}

// With a boost the ram boosts while the player lies within 45 degrees, and
// breaks off to line up again when the boost has run out.
TEST_F(AIDriverTest, RamsWithBoostUntilItRunsOut) {
  driven(0.0f, 0.5f);
  auto* boost = new VantelBoost();
  ASSERT_EQ(unit->AddComponent(boost), 1);
  VantelBaseEntity* buggy = playerBuggy(PlayerNumber::Player1, 0.0f, 0.5f);
  PlayerLevelState state = players.getPlayerLevelState(PlayerNumber::Player1);
  state.position = place(0.3f, 0.5f);
  players.setPlayerLevelState(PlayerNumber::Player1, state);
  (void)buggy;
  driver->startAt(0.5f, 0.0f);
  driver->addScriptKey(0.0f, 0.0f, 30.0f, 0, AIKeyKind::RamNearestPlayer);
  // The boost fills first (4 s): until then the driver lines up.
  bool boosted = false;
  for (int i = 0; i < 60 * 8 && !boosted; ++i) {
    update();
    boost->update(kFrame);
    boosted = boost->getCharge() < 1.0f && driver->getMode() == KI::Ram && input->boostWanted;
  }
  EXPECT_TRUE(boosted);
  EXPECT_FALSE(capture.saw("keinen VantelBoost"));
  for (int i = 0; i < 60 * 3 && driver->getMode() == KI::Ram; ++i) {
    update();
    boost->update(kFrame);
  }
  EXPECT_EQ(driver->getMode(), KI::LineUpForRam) << "the boost ran out";
  EXPECT_EQ(input->boostWanted, 0);
}

// The players' AI driver backs off when it holds the throttle open and does
// not move: after StuckTime below StuckSpeed it backs up for ReverseTime with
// the wheel turned against the way it wanted to steer, then drives on. A
// short stop does not count, and an enemy's driver never backs off.
TEST_F(AIDriverTest, AStuckPlayersDriverBacksUpAndTriesAgain) {
  const int stuckFrames = static_cast<int>(std::lround(KI::StuckRecovery::StuckTime / kFrame));
  const int reverseFrames = static_cast<int>(std::lround(KI::StuckRecovery::ReverseTime / kFrame));
  struct Case {
    bool recovers;
    float lateral;         // of the target; the unit drives in the middle
    float reverseSteering; // while backing up
  };
  const Case cases[] = {{false, 0.9f, 0.0f}, {true, 0.9f, -1.0f}, {true, 0.5f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.recovers ? "player's driver" : "enemy's driver") << ", target at "
                                      << c.lateral);
    driven(0.0f);
    if (c.recovers)
      driver->enableStuckRecovery();
    driver->startAt(c.lateral, 1.0f);
    driver->addScriptKey(c.lateral, 1.0f, 1.0f, 0, AIKeyKind::DriveTo);
    // Moving, then a stop shorter than StuckTime, then moving again.
    physical->speed = 10.0f;
    update(30);
    physical->speed = 0.0f;
    update(stuckFrames - 10);
    physical->speed = 10.0f;
    update();
    EXPECT_FLOAT_EQ(input->throttle, 1.0f) << "a short stop";
    const float wanted = input->steering;
    // Stuck for good: the frame it backs off.
    physical->speed = 0.0f;
    int frames = 0;
    while (frames < 2 * stuckFrames && input->throttle > 0.0f) {
      update();
      ++frames;
    }
    if (!c.recovers) {
      EXPECT_EQ(frames, 2 * stuckFrames);
      EXPECT_FLOAT_EQ(input->throttle, 1.0f);
    } else {
      EXPECT_NEAR(frames, stuckFrames, 1);
      EXPECT_FLOAT_EQ(input->throttle, -1.0f);
      EXPECT_FLOAT_EQ(input->steering, c.reverseSteering) << "it wanted to steer " << wanted;
      // Backing up goes on whatever the speed, then the orders drive again.
      physical->speed = 3.0f;
      update(reverseFrames - 2);
      EXPECT_FLOAT_EQ(input->throttle, -1.0f);
      update(4);
      EXPECT_FLOAT_EQ(input->throttle, 1.0f);
      EXPECT_FLOAT_EQ(input->steering, wanted);
    }
    unit->Remove();
  }
}
