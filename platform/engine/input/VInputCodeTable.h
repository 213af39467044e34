#pragma once
#include <span>

// The engine's numbering of input controls, as the game passes it to input
// maps and key queries, in one table per device kind that also names the SDL
// control behind every code and a name for input scripts.
//
// Keyboard codes (gaps are unused): 1-10 the digit row ('1'..'9', '0'),
// 11-21 punctuation, 22-37 keypad, 27 the left GUI key, 67 keypad plus,
// 76-91 modifiers and editing keys (80/81 Alt, 87 Enter), 95-106 navigation
// (99/100 page up/down, 101 Escape, 102-105 arrows, 106 Space), 139-164 the
// letters A-Z, 184-195 F1-F12.
//
// Pad controls: 0-3 d-pad, 4 Start, 5 Back, 6/7 stick clicks, 8/9 shoulder
// buttons, 10-13 A B X Y, 14-17 left stick up/down/left/right, 18-21 right
// stick up/down/left/right, 22/23 left/right trigger. Stick directions and
// triggers read 0..1 continuously.
//
// Mouse controls: 31 left, 32 right, 33 middle button.
class VInputCodeTable {
public:
  static constexpr unsigned MAX_KEY_CODE = 255;
  static constexpr unsigned PAD_CONTROL_COUNT = 24;
  static constexpr int PAD_AXIS_COUNT = 6;

  struct Key {
    unsigned code;
    const char* name;
    int sdlScancode;
  };

  enum class PadSource {
    Button,       // an SDL game-controller button
    AxisNegative, // the negative half of an SDL axis (up, left)
    AxisPositive, // the positive half (down, right)
    Trigger,      // an SDL trigger axis, 0..1
  };
  struct PadControl {
    unsigned code;
    const char* name;
    PadSource source;
    int sdlIndex; // SDL_GameControllerButton or SDL_GameControllerAxis
  };
  // Physical pad axes, indexed like SDL_GameControllerAxis: leftx, lefty,
  // rightx, righty (-1..1, y down) and lefttrigger, righttrigger (0..1).
  struct PadAxis {
    int index;
    const char* name;
  };

  struct MouseButton {
    unsigned code;
    const char* name;
    int sdlButton;
  };

  static std::span<const Key> keys();
  static std::span<const PadControl> padControls();
  static std::span<const PadAxis> padAxes();
  static std::span<const MouseButton> mouseButtons();

  // Lookups; names compare without regard to case. Null / -1 when unknown.
  static const Key* findKey(unsigned code);
  static const Key* findKey(const char* name);
  static const Key* findKeyForScancode(int sdlScancode);
  static const PadControl* findPadControl(unsigned code);
  static const PadControl* findPadControl(const char* name);
  static const PadControl* findPadButton(int sdlButton);
  static int findPadAxis(const char* name);
  static const MouseButton* findMouseButton(unsigned code);
  static const MouseButton* findMouseButton(const char* name);
  static const MouseButton* findMouseButtonForSdl(int sdlButton);
};
