/*
 * Drives VantelRumbleManager through its public calls and the main game tick (VantelCallback3),
 * then reads the motor speeds back from the PC input device manager's pads. Each test starts with
 * a new menu timer, player manager, camera manager and rumble manager, and both pads set to zero.
 * The cases check how strength, motor and pad map to speeds, the 32 s cap followed by a 2 s pause,
 * refusal messages, the pause event, and the camera shake offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VJoypad.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "players/VantelPlayerManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "presentation/camera/VantelRumbleManager.h"

namespace {

class RumbleManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Vantel::MenuTimer = new VDefaultTimer();
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    VantelCameraManager::sGlobalManager = new VantelCameraManager();
    rumble = std::make_unique<VantelRumbleManager>();
    // The pads belong to the whole process and keep their speeds between tests, so they are zeroed
    // here.
    for (int pad = 0; pad < 2; ++pad)
      VInputDeviceManagerPC::GetPad(pad).SetMotorSpeeds(0, 0);
  }
  void TearDown() override {
    rumble.reset();
    delete VantelCameraManager::sGlobalManager;
    VantelCameraManager::sGlobalManager = nullptr;
    delete VantelPlayerManager::sGlobalManager;
    VantelPlayerManager::sGlobalManager = nullptr;
    Vantel::MenuTimer = nullptr;
  }

  // Runs main game ticks of `dt` until `seconds` have passed.
  void run(float seconds, float dt = 0.25f) {
    Vantel::MenuTimer->SetTimeDifference(dt);
    // The 1e-4 margin stops float drift from adding an extra tick: run(1/60, 1/60) fires exactly
    // one tick, and run(1.0) with dt 0.25 fires four.
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
      Vantel::fireWithoutData(Vantel::VantelCallback3);
  }
  static unsigned short motor(int pad, int index) {
    return VInputDeviceManagerPC::GetPad(pad).GetMotorSpeed(index);
  }
  void secondPlayer(bool dead) {
    VantelPlayerManager::sGlobalManager->initPlayer(PlayerNumber::Player2, secondBuggy());
    PlayerLevelState state;
    state.isDead = dead;
    VantelPlayerManager::sGlobalManager->setPlayerLevelState(PlayerNumber::Player2, state);
  }
  // Only its address matters to the rumble.
  VantelBaseEntity* secondBuggy() { return reinterpret_cast<VantelBaseEntity*>(&buggyStandIn); }

  int buggyStandIn = 0;
  VMessageCapture capture{true};
  std::unique_ptr<VantelRumbleManager> rumble;
};

TEST_F(RumbleManagerTest, MotorSpeedsFollowStrengthMotorAndPad) {
  struct Case {
    const char* name;
    int pad, strength, motor;
    bool secondPlayerAlive;
    unsigned short pad0[2];
    unsigned short pad1[2];
    bool timers[2];
  };
  // Strength 0, 1 and 2 give 0x5555, 0xAAAA and 0xFFFF. Motor 0 drives the left motor, 1 the right
  // and 2 both. Pad 2 means both pads, and pad 1 moves only while Player2 is alive. Strength 3
  // sets neither speeds nor timers.
  const Case cases[] = {
      {"weak left", 0, 0, 0, false, {0x5555, 0}, {0, 0}, {true, false}},
      {"medium right", 0, 1, 1, false, {0, 0xAAAA}, {0, 0}, {true, false}},
      {"full both", 0, 2, 2, false, {0xFFFF, 0xFFFF}, {0, 0}, {true, false}},
      {"second pad alone", 1, 2, 2, false, {0, 0}, {0, 0}, {false, false}},
      {"second pad of a living player", 1, 1, 0, true, {0, 0}, {0xAAAA, 0}, {false, true}},
      {"both pads, one player", 2, 2, 1, false, {0, 0xFFFF}, {0, 0}, {true, true}},
      {"both pads, two players", 2, 0, 2, true, {0x5555, 0x5555}, {0x5555, 0x5555}, {true, true}},
      {"unknown strength", 0, 3, 2, true, {0, 0}, {0, 0}, {false, false}},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the fixture; gtest still calls TearDown once after the loop ends.
    TearDown(); // a fresh manager, pads and players for every case
    SetUp();
    if (c.secondPlayerAlive)
      secondPlayer(false);
    rumble->rumble(c.pad, c.strength, c.motor, 1.0f);
    EXPECT_EQ(motor(0, 0), c.pad0[0]) << c.name;
    EXPECT_EQ(motor(0, 1), c.pad0[1]) << c.name;
    EXPECT_EQ(motor(1, 0), c.pad1[0]) << c.name;
    EXPECT_EQ(motor(1, 1), c.pad1[1]) << c.name;
    EXPECT_EQ(rumble->isVibrating(0), c.timers[0]) << c.name;
    EXPECT_EQ(rumble->isVibrating(1), c.timers[1]) << c.name;
  }
}

TEST_F(RumbleManagerTest, AVibrationLastsAtMost32SecondsThenPausesTwo) {
  // The 50 s that were asked for are capped at 32 s.
  rumble->rumble(0, 2, 2, 50.0f);
  EXPECT_EQ(motor(0, 0), 0xFFFF);
  EXPECT_FLOAT_EQ(rumble->getRemainingTime(0), 32.0f);

  rumble->rumble(0, 0, 0, 1.0f);
  EXPECT_TRUE(capture.saw("Tried to rumble Controller1, but it is already rumbling"));
  EXPECT_EQ(motor(0, 0), 0xFFFF) << "the refused call changed nothing";
  // 31.75 s is 127 ticks of 0.25 s, and the next tick reaches 32 s.
  run(31.75f);
  EXPECT_TRUE(rumble->isVibrating(0));
  run(0.25f);
  EXPECT_FALSE(rumble->isVibrating(0));
  EXPECT_EQ(motor(0, 0), 0);
  EXPECT_EQ(motor(0, 1), 0);
  EXPECT_FLOAT_EQ(rumble->getRemainingPause(0), 2.0f);

  capture.clear();
  // One second into the 2 s pause, a call for both pads is refused with 1 s left, and pad 1 does
  // not start either.
  run(1.0f);
  rumble->rumble(2, 1, 2, 1.0f);
  EXPECT_TRUE(
      capture.saw("Tried to rumble Controller1, but it is still pausing for another 1.000000 seconds"));
  EXPECT_FALSE(rumble->isVibrating(1));
  run(1.0f);
  rumble->rumble(0, 1, 2, 1.0f);
  EXPECT_EQ(motor(0, 0), 0xAAAA) << "after the pause it rumbles again";
  capture.clear();
  rumble->rumble(2, 1, 2, 1.0f);
  // The message numbers controllers from pad + 1, so pad 2 appears as Controller3.
  EXPECT_TRUE(capture.saw("Tried to rumble Controller3, but it is already rumbling"));
}

TEST_F(RumbleManagerTest, TheSecondPadOfADeadPlayerStaysStill) {
  secondPlayer(true);
  rumble->rumble(1, 2, 2, 1.0f);
  EXPECT_EQ(motor(1, 0), 0);
  EXPECT_FALSE(rumble->isVibrating(1));
  rumble->rumble(1, 2, 2, 1.0f);
  // A dead player's pad starts no timer, so the repeated call gives no warning.
  EXPECT_TRUE(capture.warnings.empty()) << "no timer was set, so nothing is refused";
}

TEST_F(RumbleManagerTest, PausingTheGameStopsTheMotorsButNotTheTimers) {
  rumble->rumble(0, 2, 2, 5.0f);
  // The pause event sets the motors to zero while the 5 s timer keeps its full value.
  Vantel::fireWithoutData(Vantel::VantelOnPause);
  EXPECT_EQ(motor(0, 0), 0);
  EXPECT_TRUE(rumble->isVibrating(0));
  EXPECT_FLOAT_EQ(rumble->getRemainingTime(0), 5.0f);
}

TEST_F(RumbleManagerTest, ACameraShakeMovesTheCameraWithinItsAmplitudeAndEndsAtRest) {
  // A fixed seed makes the shake offsets the same on every run.
  VantelHelper::sfrandGlobalSeed = 3521351;
  rumble->camShake(2, 1.0f);
  ASSERT_TRUE(rumble->isShaking());
  // A shake that is already running keeps its kind-2 amplitude of 0.5.
  rumble->camShake(0, 5.0f);
  EXPECT_FLOAT_EQ(rumble->getShakeAmplitude(), 0.5f) << "a running shake is not replaced";
  hkvVec3 previous;
  int moved = 0;
  float largest = 0.0f;
  // After 59 frames the offsets must have stayed within the amplitude, changed on more than 50
  // frames and passed 0.05; two more frames end the shake and return the offset to zero.
  for (int i = 0; i < 59; ++i) {
    run(1.0f / 60.0f, 1.0f / 60.0f);
    const hkvVec3& offset = VantelCameraManager::sGlobalManager->getShakeOffset();
    for (float v : {offset.x, offset.y, offset.z}) {
      EXPECT_LE(std::fabs(v), 0.5f);
      largest = std::max(largest, std::fabs(v));
    }
    moved += offset != previous;
    previous = offset;
  }
  EXPECT_GT(moved, 50);
  EXPECT_GT(largest, 0.05f);
  run(2.0f / 60.0f, 1.0f / 60.0f);
  EXPECT_FALSE(rumble->isShaking());
  EXPECT_EQ(VantelCameraManager::sGlobalManager->getShakeOffset(), hkvVec3(0, 0, 0));
  // Kind 7 starts no shake.
  rumble->camShake(7, 1.0f);
  EXPECT_FALSE(rumble->isShaking()) << "an unlisted kind";
}

} // namespace
