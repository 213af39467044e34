/*
 * Checks how VInputMap turns device controls into trigger values, using the keyboard and pads of
 * VirtualInputFixture. Each test sets keys, pad axes, buttons or pad connection on the fixture's
 * input, then calls frame() so the devices take that state, and only then reads GetTriggerState or
 * GetRawTriggerValue. A map is built with a trigger count and an alternative count. Each
 * MapInputDeviceControlValue call fills one trigger/alternative slot with a device control, a dead
 * zone, options such as SingleHit and a digital flag. The dead zone arithmetic is pinned down
 * first, and the later expected values follow from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VirtualInputFixture.h"
#include "engine/input/IVInputDevice.h"
#include "engine/input/VInputMap.h"

TEST(InputDeadZoneTest, ValuesUpToTheDeadZoneReadZeroAboveItStayContinuous) {
  struct Case {
    float value, deadZone, expected;
  } cases[] = {
      {0.0f, 0.25f, 0.0f}, {0.2f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f}, {0.625f, 0.25f, 0.5f},
      {1.0f, 0.25f, 1.0f}, {1.0f, 0.2f, 1.0f},  {0.3f, 0.0f, 0.3f},   {0.3f, -1.0f, 0.3f},
      {1.0f, 1.0f, 0.0f},  {1.5f, 0.0f, 1.0f},  {-0.5f, 0.0f, 0.0f},  {NAN, 0.1f, 0.0f},
      {0.5f, NAN, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(IVInputDevice::applyDeadZone(c.value, c.deadZone), c.expected)
        << c.value << " with dead zone " << c.deadZone;
}

using InputMapTest = VirtualInputFixture;

TEST_F(InputMapTest, TriggerIsTheLargestOfItsAlternatives) {
  // Two triggers with up to three alternatives each: trigger 0 gets two keys and a stick
  // direction, and trigger 1 gets only one pad control.
  VInputMap map(2, 3);
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  VJoypad& pad = VInputDeviceManagerPC::GetPad(0);
  map.MapInputDeviceControlValue(0, 0, keyboard, 102, 0.2f); // Up
  map.MapInputDeviceControlValue(0, 1, keyboard, 161, 0.2f); // W
  map.MapInputDeviceControlValue(0, 2, pad, 14, 0.25f);      // left stick up
  map.MapInputDeviceControlValue(1, 0, pad, 23, 0.25f);      // right trigger
  input.connectPad(0, true);

  // Steps are cumulative: each act changes only what it names, so a key pressed in one step stays
  // down until a later step releases it.
  struct Step {
    const char* what;
    std::function<void()> act;
    float trigger0, trigger1;
  } steps[] = {
      {"nothing", [] {}, 0.0f, 0.0f},
      {"W", [&] { input.setKey(161, true); }, 1.0f, 0.0f},
      {"W and Up", [&] { input.setKey(102, true); }, 1.0f, 0.0f},
      {"W released, Up held", [&] { input.setKey(161, false); }, 1.0f, 0.0f},
      {"keys released, stick half up",
       [&] {
         // The keys are released first so the stick is the only active alternative. Axis 1 at
         // -0.625 gives control 14 the value 0.625, which the 0.25 dead zone turns into 0.5.
         input.setKey(102, false);
         input.setPadAxis(0, 1, -0.625f);
       },
       0.5f, 0.0f},
      {"stick down: up reads 0", [&] { input.setPadAxis(0, 1, 0.9f); }, 0.0f, 0.0f},
      {"trigger in its dead zone", [&] { input.setPadAxis(0, 5, 0.2f); }, 0.0f, 0.0f},
      {"trigger three quarters", [&] { input.setPadAxis(0, 5, 0.8125f); }, 0.0f, 0.75f},
      {"pad unplugged", [&] { input.connectPad(0, false); }, 0.0f, 0.0f},
  };
  // W and Up together still read 1, not 2, since a trigger takes the largest alternative. Axis 5
  // at 0.8125 gives (0.8125 - 0.25) / 0.75 = 0.75. The unplugged pad reads 0 although its axes
  // stay set.
  for (const Step& s : steps) {
    s.act();
    frame();
    EXPECT_FLOAT_EQ(map.GetTriggerState(0), s.trigger0) << s.what;
    EXPECT_FLOAT_EQ(map.GetTriggerState(1), s.trigger1) << s.what;
  }
}

TEST_F(InputMapTest, SingleHitReportsOnlyTheFrameTheControlBecomesActive) {
  // Trigger 2 reads key 193 as a single hit and trigger 1 reads the same key as a held value, so
  // each frame compares the two.
  VInputMap map(3, 2);
  map.MapInputDeviceControlValue(2, 0, VInputDeviceManagerPC::GetKeyboard(), 193, 0.0f,
                                 VInputOptions::SingleHit());
  map.MapInputDeviceControlValue(1, 0, VInputDeviceManagerPC::GetKeyboard(), 193); // held value
  struct Step {
    bool down;
    float hit, held;
  } steps[] = {{false, 0, 0}, {true, 1, 1}, {true, 0, 1}, {true, 0, 1},
               {false, 0, 0}, {true, 1, 1}, {false, 0, 0}};
  int n = 0;
  for (const Step& s : steps) {
    input.setKey(193, s.down);
    frame();
    EXPECT_FLOAT_EQ(map.GetTriggerState(2), s.hit) << "frame " << n;
    EXPECT_FLOAT_EQ(map.GetTriggerState(1), s.held) << "frame " << n;
    // Asking twice in a frame gives the same answer.
    EXPECT_FLOAT_EQ(map.GetTriggerState(2), s.hit) << "frame " << n;
    ++n;
  }
}

TEST_F(InputMapTest, KeyTappedBetweenTwoFramesIsSeenOnce) {
  VInputMap map(1, 1);
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetKeyboard(), 106, 0.0f,
                                 VInputOptions::SingleHit());
  // Both the press and the release are queued before one frame. The frame must see the key down
  // and fire the hit, and only the next frame sees it up.
  input.setKey(106, true);
  input.setKey(106, false);
  frame();
  EXPECT_TRUE(VInputDeviceManagerPC::GetKeyboard().IsPressed(106));
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 1.0f);
  frame();
  EXPECT_FALSE(VInputDeviceManagerPC::GetKeyboard().IsPressed(106));
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 0.0f);
}

TEST_F(InputMapTest, ControlHeldWhenMappedGivesNoHitUntilPressedAgain) {
  // Key 87 is already down when the map is made, so the single hit reads 0 until the key has been
  // up for a frame and is pressed again.
  input.setKey(87, true);
  frame();
  VInputMap map(1, 1);
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetKeyboard(), 87, 0.0f,
                                 VInputOptions::SingleHit());
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 0.0f);
  input.setKey(87, false);
  frame();
  input.setKey(87, true);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 1.0f);
}

TEST_F(InputMapTest, SingleHitOnAnAnalogControlReportsItsValue) {
  VInputMap map(1, 1);
  input.connectPad(1, true);
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetPad(1), 22, 0.25f,
                                 VInputOptions::SingleHit());
  // Axis 4 of pad 1 drives control 22. At 0.625 the hit reports the dead-zoned value 0.5, not 1.
  // On the next frame the control is still active, so the hit reads 0 although the value rose.
  input.setPadAxis(1, 4, 0.625f);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 0.5f);
  input.setPadAxis(1, 4, 1.0f);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 0.0f);
}

TEST_F(InputMapTest, DigitalMappingAndRawValues) {
  VInputMap map(2, 2);
  input.connectPad(0, true);
  // The trailing true makes trigger 0 digital: GetTriggerState reads 1 past the dead zone.
  // GetRawTriggerValue keeps the analog value, so axis 0 at 0.5 on control 17 gives (0.5 - 0.25) /
  // 0.75 = 1/3.
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetPad(0), 17, 0.25f, VInputOptions(), true);
  map.MapInputDeviceControlValue(1, 0, VInputDeviceManagerPC::GetPad(0), 17, 0.25f,
                                 VInputOptions::SingleHit());
  input.setPadAxis(0, 0, 0.5f);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 1.0f);
  EXPECT_NEAR(map.GetRawTriggerValue(0), 1.0f / 3.0f, 1e-6f);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(1), 0.0f);              // the hit is over
  EXPECT_NEAR(map.GetRawTriggerValue(1), 1.0f / 3.0f, 1e-6f); // the raw value is not
  input.setPadAxis(0, 0, 0.1f);                               // resting stick noise
  frame();
  // At 0.1 the axis is below the 0.25 dead zone, so the raw value is 0 as well, not 0.1.
  EXPECT_FLOAT_EQ(map.GetRawTriggerValue(0), 0.0f);
}

TEST_F(InputMapTest, MappingOutsideTheMapIsRefusedAndQueriesReadZero) {
  VInputMap map(19, 1);
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  // The valid slots are triggers 0..18 with alternative 0 only. A mapping returns 0 when stored
  // and -1 when refused.
  struct Case {
    int trigger, alternative, result;
  } cases[] = {{0, 0, 0}, {18, 0, 0}, {19, 0, -1}, {-1, 0, -1}, {0, 1, -1}, {0, -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(map.MapInputDeviceControlValue(c.trigger, c.alternative, keyboard, 102), c.result)
        << c.trigger << "/" << c.alternative;
  // Each of the four refused mappings logs one warning.
  EXPECT_EQ(warnings.size(), 4u);
  for (int trigger : {-1, 19, 1000})
    EXPECT_FLOAT_EQ(map.GetTriggerState(trigger), 0.0f);
  VInputMap empty(0, 0);
  EXPECT_EQ(empty.MapInputDeviceControlValue(0, 0, keyboard, 102), -1);
}

TEST_F(InputMapTest, RemappingASlotReplacesIt) {
  VInputMap map(1, 1);
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  map.MapInputDeviceControlValue(0, 0, keyboard, 102);
  // The second mapping replaces key 102 in slot 0/0 instead of adding to it, so pressing 102
  // leaves the trigger at 0.
  map.MapInputDeviceControlValue(0, 0, keyboard, 103);
  input.setKey(102, true);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 0.0f);
  input.setKey(103, true);
  frame();
  EXPECT_FLOAT_EQ(map.GetTriggerState(0), 1.0f);
}

// The game's own maps: the debug map (three triggers, two alternatives,
// trigger 2 on control 193 as a single hit) and part of the player maps
// (keyboard 19 x 4, pads 19 x 1, dead zones 0.2 and 0.25), checked against a
// table of virtual device states.
TEST_F(InputMapTest, GameMapsReportTheirTriggersForATableOfDeviceStates) {
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  VJoypad& pad0 = VInputDeviceManagerPC::GetPad(0);
  VInputMap debug(3, 2);
  debug.MapInputDeviceControlValue(2, 0, keyboard, 193, 0.0f, VInputOptions::SingleHit(), false);
  VInputMap keys(19, 4);
  VInputMap pad(19, 1);
  const unsigned upKeys[] = {102, 161, 164};
  for (int a = 0; a < 3; ++a)
    keys.MapInputDeviceControlValue(0, a, keyboard, upKeys[a], 0.2f, VInputOptions(), false);
  keys.MapInputDeviceControlValue(4, 0, keyboard, 106, 0.2f, VInputOptions(), false);
  keys.MapInputDeviceControlValue(4, 1, keyboard, 87, 0.2f, VInputOptions(), false);
  pad.MapInputDeviceControlValue(0, 0, pad0, 14, 0.25f, VInputOptions(), false);
  pad.MapInputDeviceControlValue(4, 0, pad0, 10, 0.2f, VInputOptions(), false);
  pad.MapInputDeviceControlValue(8, 0, pad0, 23, 0.25f, VInputOptions(), false);
  pad.MapInputDeviceControlValue(12, 0, pad0, 4, 0.2f, VInputOptions(), false);

  // Worked cases from the table follow. State 3 keeps 193 down from state 2, so the screenshot hit
  // reads 0. In state 4 the left stick sits exactly at the 0.25 dead zone and reads 0, while the
  // trigger at 0.625 gives 0.5. State 5 presses 193 anew and reads 1, but its disconnected pad
  // reads 0 on every trigger despite its axes and buttons.
  struct State {
    std::vector<unsigned> keysDown;
    bool padConnected;
    float leftY, rightTrigger;
    std::vector<unsigned> padButtons;
    // expected
    float keyUp, keyFire, padUp, padFire, padAccelerate, padStart, screenshot;
  } states[] = {
      {{}, false, 0, 0, {}, 0, 0, 0, 0, 0, 0, 0},
      {{164}, false, 0, 0, {}, 1, 0, 0, 0, 0, 0, 0},
      {{87, 193}, false, 0, 0, {}, 0, 1, 0, 0, 0, 0, 1},
      {{87, 193}, true, -1, 1, {10}, 0, 1, 1, 1, 1, 0, 0},
      {{}, true, -0.25f, 0.625f, {4}, 0, 0, 0, 0, 0.5f, 1, 0},
      {{193}, false, -1, 1, {4, 10}, 0, 0, 0, 0, 0, 0, 1},
  };
  int n = 0;
  for (const State& s : states) {
    // Every known key is released first, so each state starts with only its own keys down.
    for (const auto& k : VInputCodeTable::keys())
      input.setKey(k.code, false);
    for (unsigned k : s.keysDown)
      input.setKey(k, true);
    input.connectPad(0, s.padConnected);
    input.setPadAxis(0, 1, s.leftY);
    input.setPadAxis(0, 5, s.rightTrigger);
    // Buttons 4 and 10 are the only ones the table presses, so releasing those two resets the pad
    // buttons.
    for (unsigned b : {4u, 10u})
      input.setPadButton(0, b, false);
    for (unsigned b : s.padButtons)
      input.setPadButton(0, b, true);
    frame();
    EXPECT_FLOAT_EQ(keys.GetTriggerState(0), s.keyUp) << "state " << n;
    EXPECT_FLOAT_EQ(keys.GetTriggerState(4), s.keyFire) << "state " << n;
    EXPECT_FLOAT_EQ(pad.GetTriggerState(0), s.padUp) << "state " << n;
    EXPECT_FLOAT_EQ(pad.GetTriggerState(4), s.padFire) << "state " << n;
    EXPECT_FLOAT_EQ(pad.GetTriggerState(8), s.padAccelerate) << "state " << n;
    EXPECT_FLOAT_EQ(pad.GetTriggerState(12), s.padStart) << "state " << n;
    EXPECT_FLOAT_EQ(debug.GetTriggerState(2), s.screenshot) << "state " << n;
    ++n;
  }
}
