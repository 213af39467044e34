/*
 * Tests the key and pad code tables, the mouse, pads and keyboard as fed through the virtual
 * backend, the translation of SDL events through the event sink, and how the input service brings
 * a backend up and down with the engine. The fixture's frame() runs one input frame, which latches
 * what was fed since the previous one. Vision::Mouse and Vision::Key are globals, so tests that
 * change their settings restore them.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cmath>
#include <set>
#include <string>

#include "VirtualInputFixture.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/input/VInputBackendSDL.h"
#include "engine/input/VInputCodeTable.h"
#include "engine/input/VInputEventSink.h"
#include "engine/input/VInputService.h"

// Each key's code, name and scancode must be unique, and both lookups must return the same table
// entry.
TEST(InputCodeTableTest, CodesNamesAndSdlControlsAreUnique) {
  std::set<unsigned> codes;
  std::set<std::string> names;
  std::set<int> scancodes;
  for (const auto& k : VInputCodeTable::keys()) {
    EXPECT_TRUE(codes.insert(k.code).second) << k.code;
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_TRUE(scancodes.insert(k.sdlScancode).second) << k.name;
    EXPECT_LE(k.code, VInputCodeTable::MAX_KEY_CODE);
    EXPECT_EQ(VInputCodeTable::findKey(k.code), &k);
    EXPECT_EQ(VInputCodeTable::findKeyForScancode(k.sdlScancode), &k);
  }
  unsigned n = 0;
  // The pad controls must be listed in code order from 0, so a code can index the table directly.
  for (const auto& c : VInputCodeTable::padControls())
    EXPECT_EQ(c.code, n++) << c.name; // indexed by code
  EXPECT_EQ(n, VInputCodeTable::PAD_CONTROL_COUNT);
}

// Pins the codes the game uses to their names and SDL scancodes, so renumbering the table breaks
// this test.
TEST(InputCodeTableTest, TheCodesTheGameUsesNameTheirKeys) {
  struct Case {
    unsigned code;
    const char* name;
    int scancode;
  } keys[] = {
      {80, "LAlt", SDL_SCANCODE_LALT},
      {81, "RAlt", SDL_SCANCODE_RALT},
      {87, "Enter", SDL_SCANCODE_RETURN},
      {187, "F4", SDL_SCANCODE_F4},
      {193, "F10", SDL_SCANCODE_F10},
      {184, "F1", SDL_SCANCODE_F1},
      {102, "Up", SDL_SCANCODE_UP},
      {103, "Down", SDL_SCANCODE_DOWN},
      {104, "Left", SDL_SCANCODE_LEFT},
      {105, "Right", SDL_SCANCODE_RIGHT},
      {161, "W", SDL_SCANCODE_W},
      {157, "S", SDL_SCANCODE_S},
      {139, "A", SDL_SCANCODE_A},
      {142, "D", SDL_SCANCODE_D},
      {164, "Z", SDL_SCANCODE_Z},
      {155, "Q", SDL_SCANCODE_Q},
      {106, "Space", SDL_SCANCODE_SPACE},
      {101, "Escape", SDL_SCANCODE_ESCAPE},
      {99, "PageUp", SDL_SCANCODE_PAGEUP},
      {100, "PageDown", SDL_SCANCODE_PAGEDOWN},
      {76, "LShift", SDL_SCANCODE_LSHIFT},
      {78, "LCtrl", SDL_SCANCODE_LCTRL},
      {27, "LGui", SDL_SCANCODE_LGUI},
      {28, "KP8", SDL_SCANCODE_KP_8},
      {29, "KP2", SDL_SCANCODE_KP_2},
      {30, "KP4", SDL_SCANCODE_KP_4},
      {31, "KP6", SDL_SCANCODE_KP_6},
      {67, "KPPlus", SDL_SCANCODE_KP_PLUS},
      {86, "KPMinus", SDL_SCANCODE_KP_MINUS},
      {2, "2", SDL_SCANCODE_2},
  };
  for (const Case& c : keys) {
    const VInputCodeTable::Key* k = VInputCodeTable::findKey(c.code);
    ASSERT_NE(k, nullptr) << c.code;
    EXPECT_STREQ(k->name, c.name);
    EXPECT_EQ(k->sdlScancode, c.scancode) << c.name;
    EXPECT_EQ(VInputCodeTable::findKey(c.name), k); // by name, any case below
  }
  // Name lookup ignores case: "lalt" finds LAlt.
  EXPECT_EQ(VInputCodeTable::findKey("lalt"), VInputCodeTable::findKey(80u));
  // Code 0 is no key.
  EXPECT_EQ(VInputCodeTable::findKey(0u), nullptr);
  EXPECT_EQ(VInputCodeTable::findKey("NoSuchKey"), nullptr);

  struct PadCase {
    unsigned code;
    VInputCodeTable::PadSource source;
    int sdl;
  } pads[] = {
      {4, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_START},
      {5, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_BACK},
      {8, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {9, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {10, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_A},
      {11, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_B},
      {12, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_X},
      {13, VInputCodeTable::PadSource::Button, SDL_CONTROLLER_BUTTON_Y},
      {14, VInputCodeTable::PadSource::AxisNegative, SDL_CONTROLLER_AXIS_LEFTY},
      {15, VInputCodeTable::PadSource::AxisPositive, SDL_CONTROLLER_AXIS_LEFTY},
      {16, VInputCodeTable::PadSource::AxisNegative, SDL_CONTROLLER_AXIS_LEFTX},
      {17, VInputCodeTable::PadSource::AxisPositive, SDL_CONTROLLER_AXIS_LEFTX},
      {22, VInputCodeTable::PadSource::Trigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
      {23, VInputCodeTable::PadSource::Trigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
  };
  for (const PadCase& c : pads) {
    const VInputCodeTable::PadControl* p = VInputCodeTable::findPadControl(c.code);
    ASSERT_NE(p, nullptr) << c.code;
    EXPECT_EQ(p->source, c.source) << c.code;
    EXPECT_EQ(p->sdlIndex, c.sdl) << c.code;
  }
  // Code 24, one past the right trigger, finds no pad control.
  EXPECT_EQ(VInputCodeTable::findPadControl(24u), nullptr);

  struct MouseCase {
    unsigned code;
    int sdl;
  } mouse[] = {{31, SDL_BUTTON_LEFT}, {32, SDL_BUTTON_RIGHT}, {33, SDL_BUTTON_MIDDLE}};
  for (const MouseCase& c : mouse)
    EXPECT_EQ(VInputCodeTable::findMouseButton(c.code)->sdlButton, c.sdl);
}

using InputDevicesTest = VirtualInputFixture;

TEST_F(InputDevicesTest, MouseReportsPositionMovementButtonsWheelAndChanges) {
  VMousePC& mouse = Vision::Mouse;
  ASSERT_EQ(&mouse, &VInputDeviceManagerPC::GetMouse());
  // Negative and NaN sensitivities are ignored, so 0.25 stays.
  mouse.SetSensitivity(0.25f);
  mouse.SetSensitivity(-1.0f); // ignored
  mouse.SetSensitivity(NAN);   // ignored
  EXPECT_FLOAT_EQ(mouse.GetSensitivity(), 0.25f);

  frame();
  // A frame with no input is no change.
  EXPECT_FALSE(mouse.HasChanged());
  input.moveMouseTo(100, 40);
  frame();
  EXPECT_TRUE(mouse.HasChanged());
  EXPECT_FLOAT_EQ(mouse.GetX(), 100);
  EXPECT_FLOAT_EQ(mouse.GetY(), 40);
  // The mouse moved from 0,0 to 100,40, so the deltas are 100 × 0.25 = 25 and 40 × 0.25 = 10.
  EXPECT_FLOAT_EQ(mouse.GetDeltaX(), 25); // scaled by the sensitivity
  EXPECT_FLOAT_EQ(mouse.GetDeltaY(), 10);
  frame();
  // The next frame with no input clears both the change flag and the delta.
  EXPECT_FALSE(mouse.HasChanged());
  EXPECT_FLOAT_EQ(mouse.GetDeltaX(), 0);

  input.setMouseButton(31, true);
  input.setMouseButton(33, true);
  frame();
  EXPECT_TRUE(mouse.HasChanged());
  EXPECT_TRUE(mouse.IsLeftButtonPressed());
  EXPECT_TRUE(mouse.IsMiddleButtonPressed());
  EXPECT_FALSE(mouse.IsRightButtonPressed());
  EXPECT_FLOAT_EQ(mouse.GetRawControlValue(31), 1);
  EXPECT_FLOAT_EQ(mouse.GetRawControlValue(32), 0);
  frame();
  // Buttons held across two frames are no change.
  EXPECT_FALSE(mouse.HasChanged()); // held buttons are no change

  input.scrollWheel(3);
  input.scrollWheel(-1);
  frame();
  EXPECT_TRUE(mouse.HasChanged());
  // Wheel clicks of 3 and -1 give a delta of 2, and since the wheel started at 0, also a position
  // of 2.
  EXPECT_EQ(mouse.GetWheelDelta(), 2);
  EXPECT_EQ(mouse.GetWheelPosition(), 2);
  // Restores the default sensitivity, since the global mouse is shared with later tests.
  mouse.SetSensitivity(1.0f);
}

TEST_F(InputDevicesTest, PadsReadZeroUnlessConnectedAndKeepTheirMotorSpeeds) {
  VJoypad& pad = VInputDeviceManagerPC::GetPad(1);
  // A button fed while the pad is disconnected reads 0, because latchFrame masks buttons with the
  // connection.
  input.setPadButton(1, 10, true);
  frame();
  EXPECT_FALSE(pad.IsActive());
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(10), 0);
  input.connectPad(1, true);
  input.setPadButton(1, 10, true);
  input.setPadButton(1, 14, true); // an axis control is no button: ignored
  // Axis 3 is fed -2, which is clamped to -1. The control for right stick up reads that as 1, and
  // control 19 reads 0.
  input.setPadAxis(1, 3, -2.0f);   // clamped
  frame();
  EXPECT_TRUE(pad.IsActive());
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(10), 1);
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(14), 0);
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(18), 1); // right stick up
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(19), 0);
  // Code 99 is no pad control, so it reads 0.
  EXPECT_FLOAT_EQ(pad.GetRawControlValue(99), 0);

  pad.SetMotorSpeeds(0xFFFF, 0x5555);
  EXPECT_EQ(pad.GetMotorSpeed(0), 0xFFFF);
  EXPECT_EQ(pad.GetMotorSpeed(1), 0x5555);
  // Motor indices other than 0 and 1 read 0.
  EXPECT_EQ(pad.GetMotorSpeed(2), 0);

  // Indices without a pad slot give a pad that never becomes active and keeps no motor speeds.
  for (int index : {-1, 2, 7}) {
    VJoypad& missing = VInputDeviceManagerPC::GetPad(index);
    input.connectPad(index, true);
    frame();
    EXPECT_FALSE(missing.IsActive()) << index;
    missing.SetMotorSpeeds(1, 1);
    EXPECT_EQ(missing.GetMotorSpeed(0), 0) << index;
  }
}

// Key codes outside the numbering are dropped when fed and read as up when queried, including -1.
TEST_F(InputDevicesTest, KeysOutsideTheNumberingAreIgnored) {
  input.setKey(1000, true);
  frame();
  for (int code : {-1, 256, 1000})
    EXPECT_FALSE(Vision::Key.IsPressed(code));
  EXPECT_FLOAT_EQ(Vision::Key.GetRawControlValue(1000), 0);
}

// SDL window events reach the devices through the sink while the SDL backend
// runs (no SDL initialisation is needed to translate events).
TEST_F(InputDevicesTest, SdlEventsReachTheDevicesThroughTheSink) {
  // The SDL backend is installed without initialising SDL. Only event translation is tested here.
  VInputBackendSDL sdl;
  VInputDeviceManagerPC::setBackend(&sdl);
  auto key = [](SDL_Scancode code, bool down, int repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = static_cast<Uint8>(repeat);
    VInputEventSink::handleEvent(e);
  };
  key(SDL_SCANCODE_W, true);
  key(SDL_SCANCODE_F10, true);
  // A key-up event with the repeat flag set leaves F10 (code 193) down.
  key(SDL_SCANCODE_F10, false, 1); // a repeat is no release
  // F13 has no code in the table and is dropped.
  key(SDL_SCANCODE_F13, true);     // not in the numbering
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 320;
  e.motion.y = 200;
  e.motion.xrel = 4;
  e.motion.yrel = -2;
  VInputEventSink::handleEvent(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  VInputEventSink::handleEvent(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  // A flipped wheel direction inverts the sign, so 2 clicks give a delta of -2.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  VInputEventSink::handleEvent(e);
  frame();
  // 161 is W and 193 is F10 in the code table.
  EXPECT_TRUE(Vision::Key.IsPressed(161));
  EXPECT_TRUE(Vision::Key.IsPressed(193));
  EXPECT_FLOAT_EQ(Vision::Mouse.GetX(), 320);
  EXPECT_FLOAT_EQ(Vision::Mouse.GetDeltaX(), 4);
  EXPECT_FLOAT_EQ(Vision::Mouse.GetDeltaY(), -2);
  EXPECT_TRUE(Vision::Mouse.IsRightButtonPressed());
  EXPECT_EQ(Vision::Mouse.GetWheelDelta(), -2);
  // Releasing W reads as up in the next frame.
  key(SDL_SCANCODE_W, false);
  frame();
  EXPECT_FALSE(Vision::Key.IsPressed(161));

  // With the virtual input running, real events are ignored.
  VInputDeviceManagerPC::setBackend(&input);
  // While the virtual backend runs, the same SDL key event does not reach the keyboard.
  key(SDL_SCANCODE_W, true);
  frame();
  EXPECT_FALSE(Vision::Key.IsPressed(161));
}

// Selecting the virtual backend before Vision::Init makes the service install
// VInputService::virtualInput at initialisation.
TEST(InputServiceTest, EngineInitialisationBringsTheSelectedBackendUp) {
  VInputService::selectBackend(VInputService::Backend::Virtual);
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  EXPECT_EQ(VInputService::runningBackend(), &VInputService::virtualInput());
  EXPECT_EQ(VInputDeviceManagerPC::getBackend(), &VInputService::virtualInput());
  VInputService::virtualInput().setKey(101, true);
  // The input frame runs on the scene update callback. Without it, the key fed above would not
  // read as down.
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks(); // one input frame per scene update
  EXPECT_TRUE(Vision::Key.IsPressed(101));
  Vision::DeInit();
  EXPECT_EQ(VInputService::runningBackend(), nullptr);
  // DeInit stops the backend and resets the devices, so the held key reads as up.
  EXPECT_FALSE(Vision::Key.IsPressed(101)); // devices are reset
  // The selection outlives DeInit, so it is reset to automatic for later tests.
  VInputService::selectBackend(VInputService::Backend::Automatic);
}

TEST(InputServiceTest, TheAutomaticChoiceWaitsForTheFirstSceneUpdate) {
  VInputService::selectBackend(VInputService::Backend::Automatic);
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  // With the automatic choice, no backend runs until the first scene update.
  EXPECT_EQ(VInputService::runningBackend(), nullptr);
  // No SDL video runs in the test, so the first scene update picks the virtual backend.
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  // No SDL window runs here: the virtual devices.
  EXPECT_EQ(VInputService::runningBackend(), &VInputService::virtualInput());
  Vision::DeInit();
  EXPECT_EQ(VInputService::runningBackend(), nullptr);
}
