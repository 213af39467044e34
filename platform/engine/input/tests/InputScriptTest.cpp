/*
 * Tests VInputScript, a text timeline of input events. Each line gives a frame number, a device
 * word (key, mouse, pad, text, wait or window) and its arguments. parse either fills the script or
 * returns false with a line-numbered error. setScript or loadScript hands a script to the fixture,
 * whose frame() applies the events due at the current script frame to the virtual devices. A wait
 * event holds the frame counter until a message containing its text is logged through
 * Vision::Error, so playback can follow what the program reports. Parse tests need no fixture;
 * playback tests read devices and input maps after each frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "VirtualInputFixture.h"
#include "engine/input/VInputMap.h"
#include "engine/input/VInputScript.h"
#include "testing/TempFolder.h"

using InputScriptTest = VirtualInputFixture;

TEST_F(InputScriptTest, TimelineDrivesTheDevicesFrameByFrame) {
  VInputScript script;
  std::string error;
  // Lines may come in any order and are sorted by frame. Key and button names ignore case
  // (Space/space, LEFT/left), a # starts a comment, and a CRLF line ending is accepted.
  ASSERT_TRUE(script.parse("# accelerate, steer, tap fire\n"
                           "0 pad 0 connect\n"
                           "2 key Space down   # fire\n"
                           "1 pad 0 axis righttrigger 1\n" // out of order: sorted by frame
                           "3 key space up\n"
                           "3 pad 0 axis leftx -0.5\n"
                           "3 pad 0 button A down\n"
                           "4 pad 0 button 10 up\r\n"
                           "4 mouse move 10 20\n"
                           "4 mouse button left down\n"
                           "5 mouse wheel -2\n"
                           "5 mouse button LEFT up\n"
                           "6 pad 0 disconnect\n",
                           error))
      << error;
  input.setScript(script);
  // Trigger 0 fires once on Space, trigger 1 follows the pad's right trigger, and trigger 2 reads
  // control 16, which the leftx -0.5 line drives.
  VInputMap map(3, 1);
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetKeyboard(), 106, 0.2f,
                                 VInputOptions::SingleHit());
  map.MapInputDeviceControlValue(1, 0, VInputDeviceManagerPC::GetPad(0), 23, 0.25f);
  map.MapInputDeviceControlValue(2, 0, VInputDeviceManagerPC::GetPad(0), 16, 0.25f);

  // In frame 3, left reads (0.5 - 0.25) / 0.75 = 1/3. The wheel delta of -2 shows only in frame 5,
  // the frame of its line, while mouse X keeps 10 after the move. In frame 6 the disconnect zeroes
  // the pad triggers.
  struct Expect {
    bool padActive;
    float fire, accelerate, left;
    bool buttonA, mouseLeft;
    float mouseX;
    int wheel;
  } frames[] = {
      {true, 0, 0, 0, false, false, 0, 0},          // 0
      {true, 0, 1, 0, false, false, 0, 0},          // 1
      {true, 1, 1, 0, false, false, 0, 0},          // 2
      {true, 0, 1, 1.0f / 3, true, false, 0, 0},    // 3
      {true, 0, 1, 1.0f / 3, false, true, 10, 0},   // 4
      {true, 0, 1, 1.0f / 3, false, false, 10, -2}, // 5
      {false, 0, 0, 0, false, false, 10, 0},        // 6
  };
  VJoypad& pad = VInputDeviceManagerPC::GetPad(0);
  int n = 0;
  for (const Expect& e : frames) {
    // getScriptFrame names the frame that the next frame() call plays, so it counts from 0 in step
    // with the table.
    EXPECT_EQ(input.getScriptFrame(), n);
    frame();
    EXPECT_EQ(pad.IsActive(), e.padActive) << "frame " << n;
    EXPECT_FLOAT_EQ(map.GetTriggerState(0), e.fire) << "frame " << n;
    EXPECT_FLOAT_EQ(map.GetTriggerState(1), e.accelerate) << "frame " << n;
    EXPECT_NEAR(map.GetTriggerState(2), e.left, 1e-6f) << "frame " << n;
    // Button A is control 10, and the frame 4 line releases it by that number rather than by name.
    EXPECT_EQ(pad.GetRawControlValue(10) == 1.0f, e.buttonA) << "frame " << n;
    EXPECT_EQ(Vision::Mouse.IsLeftButtonPressed(), e.mouseLeft) << "frame " << n;
    EXPECT_FLOAT_EQ(Vision::Mouse.GetX(), e.mouseX) << "frame " << n;
    EXPECT_EQ(Vision::Mouse.GetWheelDelta(), e.wheel) << "frame " << n;
    ++n;
  }
  // The last event is in frame 6, and the seven calls play frames 0..6, so nothing is left to
  // play.
  EXPECT_TRUE(input.isScriptFinished());
}

TEST(InputScriptParseTest, BadLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"x key W down", "line 1: bad frame 'x' (0 to 100000000)"},
      {"-1 key W down", "line 1: bad frame '-1' (0 to 100000000)"},
      {"100000001 key W down", "line 1: bad frame '100000001' (0 to 100000000)"},
      {"99999999999999999999 key W down", "line 1: bad frame '99999999999999999999' (0 to 100000000)"},
      {"0", "line 1: missing device"},
      {"\n\n0 joystick 1", "line 3: unknown device 'joystick' (key, mouse, pad, text, wait or window)"},
      {"0 key NoSuchKey down", "line 1: unknown key 'NoSuchKey'"},
      {"0 key 0 down", "line 1: unknown key '0'"}, // numbers are codes; code 0 is unused
      {"0 key 300 down", "line 1: bad key code '300' (0 to 255)"},
      {"0 key W pressed", "line 1: expected 'down' or 'up', got 'pressed'"},
      {"0 key W down now", "line 1: expected '<frame> key <name or code> down|up'"},
      {"0 mouse", "line 1: expected 'move', 'button' or 'wheel' after 'mouse'"},
      {"0 mouse move 1", "line 1: expected '<frame> mouse move <x> <y>'"},
      {"0 mouse move 1 nan", "line 1: bad y 'nan'"},
      {"0 mouse move 1e30 0", "line 1: bad x '1e30'"},
      {"0 mouse button fourth down", "line 1: unknown mouse button 'fourth'"},
      {"0 mouse wheel 20000", "line 1: bad clicks '20000' (-10000 to 10000)"},
      {"0 mouse jump", "line 1: unknown mouse event 'jump'"},
      {"0 pad 2 connect", "line 1: bad pad index '2' (0 to 1)"},
      {"0 pad 0", "line 1: expected '<frame> pad <index> connect|disconnect|button|axis ...'"},
      {"0 pad 0 connect now", "line 1: expected '<frame> pad <index> connect|disconnect'"},
      {"0 pad 0 button leftstickup down", "line 1: unknown pad button 'leftstickup'"},
      {"0 pad 0 button 14 down", "line 1: unknown pad button '14'"},
      {"0 pad 0 button 24 down", "line 1: bad pad control '24' (0 to 23)"},
      {"0 pad 0 axis lefty 1.5", "line 1: bad axis value (-1 to 1) '1.5'"},
      {"0 pad 0 axis lefttrigger -0.5", "line 1: bad trigger value (0 to 1) '-0.5'"},
      {"0 pad 0 axis wheel 0", "line 1: unknown pad axis 'wheel'"},
      {"0 pad 0 shake", "line 1: unknown pad event 'shake'"},
      {"0 text   ", "line 1: expected '<frame> text <text>'"},
      {"0 text a\\qb", "line 1: unknown escape in text (\\s, \\h or \\\\)"},
      {"0 text ab\\", "line 1: unknown escape in text (\\s, \\h or \\\\)"},
      {"0 text \xC3", "line 1: text is not UTF-8"},
      {"0 wait  # for nothing", "line 1: expected '<frame> wait <text>'"},
      {"0 wait a\\qb", "line 1: unknown escape in text (\\s, \\h or \\\\)"},
      {"0 window", "line 1: expected '<frame> window close'"},
      {"0 window open", "line 1: unknown window event 'open'"},
  };
  // Each case first parses one good line, so the final check shows that a failed parse leaves the
  // earlier events in place.
  for (const Case& c : cases) {
    VInputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 key W down\n", error));
    EXPECT_FALSE(script.parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(script.getEvents().size(), 1u) << "a failed parse keeps the events: " << c.text;
  }
}

TEST(InputScriptParseTest, TextRunsToTheEndOfTheLineWithItsEscapes) {
  using Kind = VInputScript::Event::Kind;
  const struct {
    const char* line;
    Kind kind;
    const char* text;
  } cases[] = {
      {"0 text hello world", Kind::Text, "hello world"},
      {"0 text   two  spaces  # a comment", Kind::Text, "two  spaces"},
      {"0 text \\sleading\\s", Kind::Text, " leading "},
      {"0 text \\h1 \\\\ caf\xC3\xA9", Kind::Text, "#1 \\ caf\xC3\xA9"},
      {"0 WAIT Player 'Joiner' joined  # the host's lobby", Kind::Wait, "Player 'Joiner' joined"},
  };
  for (const auto& c : cases) {
    VInputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(c.line, error)) << c.line << ": " << error;
    ASSERT_EQ(script.getEvents().size(), 1u);
    EXPECT_EQ(script.getEvents()[0].kind, c.kind) << c.line;
    EXPECT_EQ(script.getEvents()[0].text, c.text) << c.line;
  }
  VInputScript script;
  std::string error;
  // Exactly MAX_TEXT_BYTES bytes of text parse, and one more fails with the limit of 256 in the
  // message.
  EXPECT_TRUE(script.parse("0 text " + std::string(VInputScript::MAX_TEXT_BYTES, 'a'), error)) << error;
  EXPECT_FALSE(script.parse("0 text " + std::string(VInputScript::MAX_TEXT_BYTES + 1, 'a'), error));
  EXPECT_EQ(error, "line 1: text longer than 256 bytes");
}

TEST_F(InputScriptTest, TypedTextAndKeyPressesArriveWithTheirFrame) {
  VInputScript script;
  std::string error;
  // Backspace goes down and up within frame 0, yet its press is still reported for that frame.
  ASSERT_TRUE(script.parse("0 text ab\n"
                           "0 key Backspace down\n"
                           "0 key Backspace up\n"
                           "0 key A down\n"
                           "1 text c\n"
                           "2 key A up\n",
                           error))
      << error;
  input.setScript(script);
  frame();
  // Typed text and new presses describe only the frame just played. Frame 0 gives Backspace (82),
  // then A (139), in script order. Frame 1 gives only the text c, and frame 2 gives nothing.
  EXPECT_EQ(Vision::Key.GetTypedText(), "ab");
  EXPECT_EQ(Vision::Key.GetPressedKeys(), (std::vector<unsigned>{82, 139})) << "each press once, in order";
  frame();
  EXPECT_EQ(Vision::Key.GetTypedText(), "c");
  EXPECT_TRUE(Vision::Key.GetPressedKeys().empty()) << "a held key is no new press";
  frame();
  EXPECT_EQ(Vision::Key.GetTypedText(), "");
}

TEST_F(InputScriptTest, WhileTextEntryIsOnTheTypingKeysAreNoGameKeys) {
  const struct {
    const char* key;
    unsigned code;
    bool typing;
  } cases[] = {{"A", 139, true},      {"Space", 106, true},   {"Backspace", 82, true}, {"1", 1, true},
               {"Enter", 87, false},  {"Escape", 101, false}, {"Up", 102, false},      {"KPEnter", 35, false},
               {"LShift", 76, false}, {"F1", 184, false}};
  // With text entry on, keys that type (letters, digits, Space, Backspace) read as released to the
  // game, both through IsPressed and as raw values. Enter, Escape, arrows, keypad Enter, shifts
  // and function keys stay visible. All of them still appear among the pressed keys.
  for (const auto& c : cases) {
    input.setKey(c.code, true);
    Vision::Key.setTextEntry(true);
    frame();
    EXPECT_EQ(Vision::Key.IsPressed(static_cast<int>(c.code)), !c.typing) << c.key;
    EXPECT_EQ(Vision::Key.GetRawControlValue(c.code), c.typing ? 0.0f : 1.0f) << c.key;
    EXPECT_FALSE(Vision::Key.GetPressedKeys().empty()) << "text fields still see the press: " << c.key;
    // Turning text entry off shows the held key at once, with no frame in between.
    Vision::Key.setTextEntry(false);
    EXPECT_TRUE(Vision::Key.IsPressed(static_cast<int>(c.code))) << c.key;
    // Releasing the key and playing a frame means the next case starts with nothing held.
    input.setKey(c.code, false);
    frame();
  }
}

TEST(InputScriptParseTest, TooManyEventsAreRefused) {
  std::string text;
  // The loop writes MAX_EVENTS + 1 lines, so the parse fails at the first line past the limit and
  // names that line.
  for (std::size_t i = 0; i <= VInputScript::MAX_EVENTS; ++i)
    text += "0 mouse wheel 1\n";
  VInputScript script;
  std::string error;
  EXPECT_FALSE(script.parse(text, error));
  EXPECT_EQ(error, "line 250001: more than 250000 events");
}

TEST_F(InputScriptTest, LoadingAFileStartsItAndABadFileKeepsTheRunningScript) {
  // A folder of this run's own, so that parallel runs never share the files.
  TempFolder folder("input_script_test");
  const std::filesystem::path dir = folder.path();
  std::filesystem::path good = dir / "good.txt";
  std::filesystem::path bad = dir / "bad.txt";
  std::ofstream(good) << "0 key Escape down\n";
  std::ofstream(bad) << "0 key Escape down\n1 key Escape sideways\n";

  EXPECT_TRUE(input.loadScript(good.c_str()));
  EXPECT_FALSE(input.loadScript(bad.c_str()));
  EXPECT_FALSE(input.loadScript((dir / "missing.txt").c_str()));
  // Each failed load logs one warning with the path and the parse or open error, and the
  // successful load logs none.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "Input script '" + bad.string() + "': line 2: expected 'down' or 'up', got 'sideways'");
  EXPECT_EQ(warnings[1], "Input script '" + (dir / "missing.txt").string() + "': cannot open the file");
  frame();
  EXPECT_TRUE(Vision::Key.IsPressed(101)); // the good script still runs
}

// A script that steps on what the program logs: each wait holds the
// script's frames until a message with its text comes (one logged after the
// message that ended the wait before it), and the lines after a wait keep
// their distance from it.
TEST_F(InputScriptTest, AWaitHoldsTheScriptUntilItsMessageIsLogged) {
  VInputScript script;
  std::string error;
  ASSERT_TRUE(script.parse("0 key A down\n"
                           "1 wait session created\n"
                           "3 key A up\n"
                           "3 wait joined\n"
                           "3 wait joined\n"
                           "4 key B down\n",
                           error))
      << error;
  input.setScript(script);
  // Logged before the script reaches its wait: it still counts.
  Vision::Error.SystemMessage("Session 'x' created on port 1");
  // The first message does not contain 'session created' as written and the second does, so the
  // wait at frame 1 is already met when it is reached.
  Vision::Error.SystemMessage("the session created");
  // Two calls play frames 0 and 1, and the met wait does not hold frame 1, so the counter reaches
  // 2.
  for (int i = 0; i < 2; ++i)
    frame();
  EXPECT_EQ(input.getScriptFrame(), 2) << "the first wait found its message at once";
  frame();
  EXPECT_TRUE(Vision::Key.IsPressed(139));
  // This call plays frame 3: A comes up and the first wait for 'joined' starts holding.
  frame();
  EXPECT_FALSE(Vision::Key.IsPressed(139)) << "A comes up two frames after the wait";
  EXPECT_STREQ(input.getWaitText(), "joined");

  // Unrelated messages and many frames: the script stands still.
  Vision::Error.Warning("nobody has joi ned; the session is not created");
  for (int i = 0; i < 50; ++i)
    frame();
  EXPECT_EQ(input.getScriptFrame(), 3);
  EXPECT_STREQ(input.getWaitText(), "joined");
  EXPECT_FALSE(Vision::Key.IsPressed(140));

  // One message ends one wait; the second needs a second message.
  Vision::Error.SystemMessage("Player 'J' joined the session");
  frame();
  EXPECT_EQ(input.getScriptFrame(), 3);
  EXPECT_STREQ(input.getWaitText(), "joined");
  Vision::Error.SystemMessage("Player 'K' joined the session");
  frame();
  // With both waits met, the counter moves to 4, and getWaitText returns null because no wait is
  // pending.
  EXPECT_EQ(input.getScriptFrame(), 4);
  EXPECT_EQ(input.getWaitText(), nullptr);
  frame();
  EXPECT_TRUE(Vision::Key.IsPressed(140)) << "B, one frame after the waits";
  EXPECT_TRUE(input.isScriptFinished());
}

TEST_F(InputScriptTest, ANewScriptForgetsTheMessagesTheOldOneSaw) {
  VInputScript first;
  VInputScript second;
  std::string error;
  ASSERT_TRUE(first.parse("0 wait ready\n", error)) << error;
  ASSERT_TRUE(second.parse("0 wait ready\n1 key A down\n", error)) << error;
  input.setScript(first);
  Vision::Error.SystemMessage("ready");
  // setScript drops the 'ready' logged under the first script, so the second script's wait at
  // frame 0 holds through three frames.
  input.setScript(second);
  for (int i = 0; i < 3; ++i)
    frame();
  EXPECT_EQ(input.getScriptFrame(), 0);
  // Once 'ready' is logged again, one frame passes the wait and the next plays frame 1, pressing A
  // (139).
  Vision::Error.SystemMessage("ready");
  frame();
  frame();
  EXPECT_TRUE(Vision::Key.IsPressed(139));
}
