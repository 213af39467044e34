// The input manager on virtual devices: blocks per input mode, held and
// pressed values, the combined block, blocking and the last used device.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/testing/VMessageCapture.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "vehicles/VantelInputManager.h"

namespace {

constexpr unsigned kUp = 102, kDown = 103, kRight = 105, kSpace = 106, kEscape = 101, kF1 = 184, kH = 146;
constexpr unsigned kLShift = 76;
constexpr unsigned kPadA = 10, kPadStart = 4, kPadX = 12;
constexpr int kLeftY = 1, kRightTrigger = 5, kLeftTrigger = 4;

class InputManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &machine;
    VInputDeviceManagerPC::setBackend(&input);
    manager = std::make_unique<VantelInputManager>();
    manager->initInputMaps();
    input.connectPad(0, true);
    input.connectPad(1, true);
  }
  void TearDown() override {
    manager.reset();
    VInputDeviceManagerPC::setBackend(nullptr);
    VantelStateMachine::sGlobalManager = nullptr;
    Vision::GetActionManager()->SetConsoleActive(false);
  }
  // One frame: the devices, then the manager's update (the first phase).
  void frame() {
    VInputDeviceManagerPC::Update();
    Vantel::fireWithoutData(Vantel::VantelCallback1);
  }
  void mode(InputMode::Enum m) { manager->setLocalState(m); }
  const PlayerInputState& block(int b) const { return manager->blocks[b]; }

  VMessageCapture capture; // the icon sheets are not there in the test
  VantelStateMachine machine;
  VInputBackendVirtual input;
  std::unique_ptr<VantelInputManager> manager;
};

} // namespace

TEST_F(InputManagerTest, ModeFollowsTheGlobalStates) {
  struct Case {
    std::initializer_list<VantelStates::Enum> states;
    int mode;
  };
  const Case cases[] = {
      {{VantelStates::InGame, VantelStates::SinglePlayer}, InputMode::OnePlayer},
      {{VantelStates::InGame, VantelStates::Multiplayer}, InputMode::TwoPlayers},
      {{VantelStates::SinglePlayer}, InputMode::OnePlayerMenu},
      {{VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::MenuVisible},
       InputMode::OnePlayerMenu},
      {{VantelStates::InGame, VantelStates::Multiplayer, VantelStates::PlayerDead},
       InputMode::TwoPlayersMenu},
      {{VantelStates::InGame, VantelStates::Multiplayer, VantelStates::NetworkMultiplayer},
       InputMode::Network},
      {{VantelStates::Mainmenu}, InputMode::OnePlayer},
      {{VantelStates::Intro}, InputMode::TwoPlayers}, // no slot: the default
  };
  for (const Case& c : cases) {
    machine.resetStates(VantelGlobalStates(c.states));
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    EXPECT_EQ(manager->getInputMode(), c.mode);
  }
}

TEST_F(InputManagerTest, DrivingValuesPerMode) {
  struct Case {
    const char* what;
    InputMode::Enum mode;
    std::function<void(VInputBackendVirtual&)> act;
    std::function<void(const PlayerInputState&, const PlayerInputState&)> check;
  };
  const Case cases[] = {
      {"one player: the keyboard drives player 1 while pad 0 rests", InputMode::OnePlayer,
       [](VInputBackendVirtual& in) {
         in.setKey(kUp, true);
         in.setKey(kRight, true);
       },
       [](const PlayerInputState& p1, const PlayerInputState& p2) {
         EXPECT_EQ(p1.throttle, 1.0f);
         EXPECT_EQ(p1.steering, 1.0f);
         EXPECT_EQ(p2.throttle, 0.0f);
       }},
      {"one player: any pad value wins over the keyboard", InputMode::OnePlayer,
       [](VInputBackendVirtual& in) {
         in.setKey(kUp, true);
         in.setPadAxis(0, kLeftTrigger, 1.0f); // brake on the pad
       },
       [](const PlayerInputState& p1, const PlayerInputState&) { EXPECT_EQ(p1.throttle, -1.0f); }},
      {"one player: pad 1 drives player 2, pad 0 fires for player 1", InputMode::OnePlayer,
       [](VInputBackendVirtual& in) {
         in.setPadAxis(1, kRightTrigger, 1.0f);
         in.setPadButton(0, kPadA, true);
       },
       [](const PlayerInputState& p1, const PlayerInputState& p2) {
         EXPECT_EQ(p2.throttle, 1.0f);
         EXPECT_EQ(p1.fire, 1.0f);
         EXPECT_EQ(p2.fire, 0.0f);
       }},
      {"one player: drop-in from the keyboard, never from pad 0", InputMode::OnePlayer,
       [](VInputBackendVirtual& in) {
         in.setPadButton(0, kPadStart, true);
         in.setKey(kF1, true);
       },
       [](const PlayerInputState& p1, const PlayerInputState& p2) {
         EXPECT_EQ(p1.dropIn, 1.0f);
         EXPECT_EQ(p2.dropIn, 1.0f);
       }},
      {"one player: pad 0's start is no drop-in", InputMode::OnePlayer,
       [](VInputBackendVirtual& in) { in.setPadButton(0, kPadStart, true); },
       [](const PlayerInputState& p1, const PlayerInputState&) { EXPECT_EQ(p1.dropIn, 0.0f); }},
      {"two players: the keyboard drives player 2 and shares", InputMode::TwoPlayers,
       [](VInputBackendVirtual& in) {
         in.setKey(kUp, true);
         in.setKey(144, true); // F: share
       },
       [](const PlayerInputState& p1, const PlayerInputState& p2) {
         EXPECT_EQ(p1.throttle, 0.0f);
         EXPECT_EQ(p2.throttle, 1.0f);
         EXPECT_EQ(p2.shareRequest, 1.0f);
       }},
      {"network: fire from every device stays at 1", InputMode::Network,
       [](VInputBackendVirtual& in) {
         in.setKey(kSpace, true);
         in.setMouseButton(31, true);
         in.setPadButton(0, kPadA, true);
       },
       [](const PlayerInputState& p1, const PlayerInputState&) { EXPECT_EQ(p1.fire, 1.0f); }},
      {"menus: no driving values", InputMode::OnePlayerMenu,
       [](VInputBackendVirtual& in) {
         in.setKey(kUp, true);
         in.setKey(kH, true);
       },
       [](const PlayerInputState& p1, const PlayerInputState&) {
         EXPECT_EQ(p1.throttle, 0.0f);
         EXPECT_EQ(p1.boost, 0.0f);
         EXPECT_EQ(p1.up, 1.0f); // navigation still reads
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    mode(c.mode);
    c.act(input);
    frame();
    c.check(block(0), block(1));
  }
}

TEST_F(InputManagerTest, PressedValuesAndTheCombinedBlock) {
  mode(InputMode::OnePlayer);
  // A key held before the first update gives no pressed value.
  input.setKey(kSpace, true);
  frame();
  EXPECT_EQ(block(0).fire, 1.0f);
  EXPECT_EQ(block(0).acceptPressed, 0.0f);
  input.setKey(kSpace, false);
  frame();
  // Pressed once, then held without a new press.
  input.setKey(kSpace, true);
  frame();
  EXPECT_EQ(block(0).acceptPressed, 1.0f);
  EXPECT_EQ(block(2).acceptPressed, 1.0f);
  frame();
  EXPECT_EQ(block(0).acceptPressed, 0.0f);
  input.setKey(kSpace, false);

  // The combined block: the larger value of the players, so one player's
  // braking hides behind the other's 0; the mouse fields only there.
  input.setKey(kDown, true);
  input.setMouseButton(31, true);
  frame();
  EXPECT_EQ(block(0).throttle, -1.0f);
  EXPECT_EQ(block(2).throttle, 0.0f);
  EXPECT_EQ(block(2).down, 1.0f);
  EXPECT_EQ(block(2).downOrLeft, 1.0f);
  EXPECT_EQ(block(2).leftMousePressed, 1.0f);
  EXPECT_EQ(block(0).leftMousePressed, 0.0f);
  EXPECT_EQ(block(2).shareRequest, 0.0f);
  frame();
  EXPECT_EQ(block(2).leftMousePressed, 0.0f);
  EXPECT_EQ(manager->getInputState(PlayerNumber::Player2).down, 0.0f);
  EXPECT_EQ(&manager->getInputState(PlayerNumber::Both), &manager->blocks[2]);
  EXPECT_EQ(&manager->getInputState(PlayerNumber::NoPlayer), &manager->blocks[2]);
  EXPECT_EQ(manager->blocks[2].getValue(InputActions::Down), 1.0f);
  EXPECT_EQ(manager->blocks[2].getValue(InputActions::None), 0.0f);
}

// The value a button showing Shift reads (pad 0's X, or trigger 18): Shift
// presses it in every input mode, in the combined block the menus' buttons
// read and in the block of the player whose keyboard it is; pad 0's X does
// what it did (held in the one-player modes, pressed once otherwise).
TEST_F(InputManagerTest, ShiftPressesTheValueOfTheButtonsShowingShiftInEveryMode) {
  struct Case {
    InputMode::Enum mode;
    int keyboardBlock;
  };
  const Case cases[] = {{InputMode::OnePlayer, 0},
                        {InputMode::TwoPlayers, 1},
                        {InputMode::OnePlayerMenu, 0},
                        {InputMode::TwoPlayersMenu, 1},
                        {InputMode::Network, 0}};
  auto value = [&](int b) { return block(b).getValue(InputActions::Pad0Trigger6Or18); };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    TearDown();
    SetUp();
    mode(c.mode);
    frame();
    for (unsigned key : {kLShift, kH}) {
      SCOPED_TRACE("key " + std::to_string(key));
      input.setKey(key, true);
      frame();
      EXPECT_GT(value(2), 0.7f);
      EXPECT_GT(value(c.keyboardBlock), 0.7f);
      EXPECT_EQ(value(1 - c.keyboardBlock), 0.0f) << "the other player's block";
      input.setKey(key, false);
      frame();
      EXPECT_EQ(value(2), 0.0f);
    }
    // Pad 0's X as before.
    const bool onePlayerModes = c.mode != InputMode::TwoPlayers && c.mode != InputMode::TwoPlayersMenu;
    input.setPadButton(0, kPadX, true);
    frame();
    EXPECT_EQ(value(0), 1.0f);
    EXPECT_EQ(value(1), 1.0f);
    frame();
    EXPECT_EQ(value(0), onePlayerModes ? 1.0f : 0.0f) << "held, or pressed once";
    EXPECT_EQ(value(1), onePlayerModes ? 1.0f : 0.0f);
    input.setPadButton(0, kPadX, false);
    frame();
    EXPECT_EQ(value(2), 0.0f);
  }
}

TEST_F(InputManagerTest, BlockedInputKeepsTheBlocks) {
  mode(InputMode::OnePlayer);
  frame();
  input.setKey(kEscape, true);
  frame();
  EXPECT_EQ(block(0).backPressed, 1.0f);
  // While the console is open the blocks keep their values, pressed ones too.
  Vision::GetActionManager()->SetConsoleActive(true);
  input.setKey(kEscape, false);
  input.setKey(kUp, true);
  frame();
  EXPECT_EQ(block(0).backPressed, 1.0f);
  EXPECT_EQ(block(0).throttle, 0.0f);
  Vision::GetActionManager()->SetConsoleActive(false);
  manager->inputBlocked = true;
  frame();
  EXPECT_EQ(block(0).throttle, 0.0f);
  manager->inputBlocked = false;
  // The first update afterwards gates against the state before the block:
  // Up was released then, so it counts as pressed now.
  frame();
  EXPECT_EQ(block(0).throttle, 1.0f);
  EXPECT_EQ(block(0).upPressed, 1.0f);
  EXPECT_EQ(block(0).backPressed, 0.0f);
}

TEST_F(InputManagerTest, LastUsedDeviceAndIconSheet) {
  mode(InputMode::OnePlayer);
  VTextureObject* padSheet = VantelInputManager::sLastUsedInputTexture;
  ASSERT_NE(padSheet, nullptr);
  input.setKey(kUp, true);
  frame();
  EXPECT_EQ(VantelInputManager::sLastUsedInputDevice, InputDevice::KeyboardAndMouse);
  VTextureObject* keyboardSheet = VantelInputManager::sLastUsedInputTexture;
  EXPECT_NE(keyboardSheet, padSheet);
  input.setKey(kUp, false);
  frame();
  frame(); // nothing happens: it stays
  EXPECT_EQ(VantelInputManager::sLastUsedInputDevice, InputDevice::KeyboardAndMouse);
  input.setPadAxis(1, kLeftY, -1.0f);
  frame();
  EXPECT_EQ(VantelInputManager::sLastUsedInputDevice, InputDevice::Pad);
  EXPECT_EQ(VantelInputManager::sLastUsedInputTexture, padSheet);
  // With both pads gone the keys' sheet comes back on the next frame,
  // without a key being pressed.
  input.setPadAxis(1, kLeftY, 0.0f);
  input.connectPad(0, false);
  input.connectPad(1, false);
  frame();
  EXPECT_EQ(VantelInputManager::sLastUsedInputDevice, InputDevice::KeyboardAndMouse);
  EXPECT_EQ(VantelInputManager::sLastUsedInputTexture, keyboardSheet);
}
