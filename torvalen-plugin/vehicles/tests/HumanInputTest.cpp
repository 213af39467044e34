// Human input: the player's block into the unit's input record, fire lock
// and the trigger-shot calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPlayerProperty.h"
#include "vehicles/VantelHumanInput.h"
#include "vehicles/VantelInputManager.h"

namespace {

struct ShotLog : VantelTriggerShotInterface {
  std::vector<std::string> calls;
  void triggerShot(int slot) override { calls.push_back("trigger " + std::to_string(slot)); }
  void releaseShot(int slot) override { calls.push_back("release " + std::to_string(slot)); }
};

class HumanInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &machine;
    VInputDeviceManagerPC::setBackend(&input);
    VantelInputManager::sGlobalManager = new VantelInputManager();
    // The test writes the blocks itself.
    Vantel::VantelCallback1.DeregisterCallback(VantelInputManager::sGlobalManager);
    // Each tick advances 0.125 s, so four ticks make the half second that fire stays locked at the
    // start (4 × 0.125 = 0.5).
    Vision::GetTimer()->SetTimeDifference(0.125f);
    buggy = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    human = new VantelHumanInput();
    EXPECT_EQ(buggy->AddComponent(human), 1);
    compound = buggy->getCompoundInterface();
    record = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
    // The shot log listens on the unit's trigger-shot caller, so every trigger and release the
    // human input sends lands in shots.calls in order.
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound)
        ->listeners.AppendOnce(&shots);
  }
  // Undoes SetUp's global pointers so that no later test sees the fixture's destroyed machine,
  // backend or manager.
  void TearDown() override {
    Vision::DeInitWorld();
    delete VantelInputManager::sGlobalManager;
    VantelInputManager::sGlobalManager = nullptr;
    VInputDeviceManagerPC::setBackend(nullptr);
    VantelStateMachine::sGlobalManager = nullptr;
  }
  // Blocks are indexed 0 and 1 for the two players and 2 for the combined block, which a unit with
  // NoPlayer reads.
  PlayerInputState& block(int b) { return VantelInputManager::GlobalManager().blocks[b]; }
  // Each fire of the third-phase callback is one frame of the human input, reading its block into
  // the record.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i)
      Vantel::fireWithoutData(Vantel::VantelCallback3);
  }

  VMessageCapture capture;
  VantelStateMachine machine;
  VInputBackendVirtual input;
  VantelBaseEntity* buggy = nullptr;
  VantelHumanInput* human = nullptr;
  VantelCompoundInterface* compound = nullptr;
  VantelInputProperty* record = nullptr;
  ShotLog shots;
};

} // namespace

TEST_F(HumanInputTest, CopiesTheBlockAndLocksFireAtFirst) {
  block(0).throttle = 0.5f;
  block(0).steering = -1.0f;
  block(0).boost = 1.0f;
  block(0).fire = 1.0f;
  tick();
  EXPECT_EQ(record->throttle, 0.5f);
  EXPECT_EQ(record->steering, -1.0f);
  EXPECT_EQ(record->boostWanted, 1);
  // Fire held from the start is ignored for half a second: no calls at all.
  EXPECT_EQ(record->primaryFire, 0);
  // Three ticks make 0.375 s, still inside the lock, so no call has been sent yet.
  tick(2);
  EXPECT_TRUE(shots.calls.empty());
  tick(2); // the fourth tick ends the half second
  EXPECT_EQ(record->primaryFire, 1);
  // Ticks four and five each send a trigger while fire is held, so the log holds one entry per
  // tick, not one per press.
  EXPECT_EQ(shots.calls, (std::vector<std::string>{"trigger 0", "trigger 0"}));
  // Releasing sends exactly one release.
  shots.calls.clear();
  block(0).fire = 0.0f;
  // Three ticks with fire released still give only one release, so a release is sent on the change
  // and not on every frame.
  tick(3);
  EXPECT_EQ(shots.calls, (std::vector<std::string>{"release 0"}));
}

TEST_F(HumanInputTest, BlockedCallerSecondaryFireAndOtherPlayers) {
  // Six ticks (0.75 s) take the unit past the start lock before secondary fire is tested.
  tick(6);
  auto* caller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
  // A blocked caller swallows the triggers, yet the release for slot 1 still arrives once the
  // button is let go.
  caller->block = true;
  block(0).secondaryFire = 1.0f;
  tick(2);
  EXPECT_TRUE(shots.calls.empty());
  block(0).secondaryFire = 0.0f;
  tick();
  EXPECT_EQ(shots.calls, (std::vector<std::string>{"release 1"}));
  caller->block = false;

  // The engine's key 27 held suppresses secondary fire.
  block(0).secondaryFire = 1.0f;
  input.setKey(27, true);
  // The device manager must update before the tick, or the human input would not yet see key 27.
  VInputDeviceManagerPC::Update();
  tick();
  EXPECT_EQ(record->secondaryFire, 0);
  input.setKey(27, false);
  VInputDeviceManagerPC::Update();
  tick();
  EXPECT_EQ(record->secondaryFire, 1);

  // Player numbers pick their block; 2 to 4 read the combined one.
  auto* player = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
  block(1).throttle = 0.25f;
  block(2).throttle = 0.75f;
  player->playerNumber = PlayerNumber::Player2;
  // Player2 reads block 1 (0.25); NoPlayer then reads block 2 (0.75).
  tick();
  EXPECT_EQ(record->throttle, 0.25f);
  player->playerNumber = PlayerNumber::NoPlayer;
  tick();
  EXPECT_EQ(record->throttle, 0.75f);

  // Leaving the unit clears what the driver wanted.
  buggy->RemoveComponent(human);
  EXPECT_EQ(record->throttle, 0.0f);
  EXPECT_EQ(record->secondaryFire, 0);
}
