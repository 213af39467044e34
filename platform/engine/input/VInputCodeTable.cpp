/*
 * Tables linking engine control codes and script names to SDL scancodes, buttons and axes, with
 * lookups over them. The keys, pad controls, pad axes and mouse buttons are constexpr arrays
 * exposed as spans. The find functions search these arrays linearly by code, by name (ignoring
 * case) or by SDL id, and return nullptr, or -1 for axes, when nothing matches. The SDL backend
 * uses the SDL-side lookups to translate real events, while script-side code can resolve names.
 * Returned pointers point into static arrays and stay valid for the whole run.
 */
#include "engine/input/VInputCodeTable.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>
#include <strings.h>

namespace {

using Key = VInputCodeTable::Key;
using PadControl = VInputCodeTable::PadControl;
using PadSource = VInputCodeTable::PadSource;

// Key codes are sparse, with gaps such as 37 to 67 and 106 to 139, so lookups by code must search
// rather than index. If two entries ever shared a code, scancode or name, the first one would win.
constexpr Key kKeys[] = {
    {1, "1", SDL_SCANCODE_1},
    {2, "2", SDL_SCANCODE_2},
    {3, "3", SDL_SCANCODE_3},
    {4, "4", SDL_SCANCODE_4},
    {5, "5", SDL_SCANCODE_5},
    {6, "6", SDL_SCANCODE_6},
    {7, "7", SDL_SCANCODE_7},
    {8, "8", SDL_SCANCODE_8},
    {9, "9", SDL_SCANCODE_9},
    {10, "0", SDL_SCANCODE_0},
    {11, "Minus", SDL_SCANCODE_MINUS},
    {12, "Equals", SDL_SCANCODE_EQUALS},
    {13, "LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {14, "RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {15, "Backslash", SDL_SCANCODE_BACKSLASH},
    {16, "Semicolon", SDL_SCANCODE_SEMICOLON},
    {17, "Apostrophe", SDL_SCANCODE_APOSTROPHE},
    {18, "Comma", SDL_SCANCODE_COMMA},
    {19, "Period", SDL_SCANCODE_PERIOD},
    {20, "Slash", SDL_SCANCODE_SLASH},
    {21, "Grave", SDL_SCANCODE_GRAVE},
    {22, "KP0", SDL_SCANCODE_KP_0},
    {23, "KP1", SDL_SCANCODE_KP_1},
    {24, "KP3", SDL_SCANCODE_KP_3},
    {25, "KP5", SDL_SCANCODE_KP_5},
    {26, "KP7", SDL_SCANCODE_KP_7},
    {27, "LGui", SDL_SCANCODE_LGUI},
    {28, "KP8", SDL_SCANCODE_KP_8},
    {29, "KP2", SDL_SCANCODE_KP_2},
    {30, "KP4", SDL_SCANCODE_KP_4},
    {31, "KP6", SDL_SCANCODE_KP_6},
    {32, "KP9", SDL_SCANCODE_KP_9},
    {33, "KPDivide", SDL_SCANCODE_KP_DIVIDE},
    {34, "KPMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {35, "KPEnter", SDL_SCANCODE_KP_ENTER},
    {36, "KPPeriod", SDL_SCANCODE_KP_PERIOD},
    {37, "NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {67, "KPPlus", SDL_SCANCODE_KP_PLUS},
    {76, "LShift", SDL_SCANCODE_LSHIFT},
    {77, "RShift", SDL_SCANCODE_RSHIFT},
    {78, "LCtrl", SDL_SCANCODE_LCTRL},
    {79, "RCtrl", SDL_SCANCODE_RCTRL},
    {80, "LAlt", SDL_SCANCODE_LALT},
    {81, "RAlt", SDL_SCANCODE_RALT},
    {82, "Backspace", SDL_SCANCODE_BACKSPACE},
    {83, "Tab", SDL_SCANCODE_TAB},
    {84, "CapsLock", SDL_SCANCODE_CAPSLOCK},
    {85, "RGui", SDL_SCANCODE_RGUI},
    {86, "KPMinus", SDL_SCANCODE_KP_MINUS},
    {87, "Enter", SDL_SCANCODE_RETURN},
    {88, "PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {89, "ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {90, "Pause", SDL_SCANCODE_PAUSE},
    {91, "Menu", SDL_SCANCODE_APPLICATION},
    {95, "Insert", SDL_SCANCODE_INSERT},
    {96, "Delete", SDL_SCANCODE_DELETE},
    {97, "Home", SDL_SCANCODE_HOME},
    {98, "End", SDL_SCANCODE_END},
    {99, "PageUp", SDL_SCANCODE_PAGEUP},
    {100, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {101, "Escape", SDL_SCANCODE_ESCAPE},
    {102, "Up", SDL_SCANCODE_UP},
    {103, "Down", SDL_SCANCODE_DOWN},
    {104, "Left", SDL_SCANCODE_LEFT},
    {105, "Right", SDL_SCANCODE_RIGHT},
    {106, "Space", SDL_SCANCODE_SPACE},
    {139, "A", SDL_SCANCODE_A},
    {140, "B", SDL_SCANCODE_B},
    {141, "C", SDL_SCANCODE_C},
    {142, "D", SDL_SCANCODE_D},
    {143, "E", SDL_SCANCODE_E},
    {144, "F", SDL_SCANCODE_F},
    {145, "G", SDL_SCANCODE_G},
    {146, "H", SDL_SCANCODE_H},
    {147, "I", SDL_SCANCODE_I},
    {148, "J", SDL_SCANCODE_J},
    {149, "K", SDL_SCANCODE_K},
    {150, "L", SDL_SCANCODE_L},
    {151, "M", SDL_SCANCODE_M},
    {152, "N", SDL_SCANCODE_N},
    {153, "O", SDL_SCANCODE_O},
    {154, "P", SDL_SCANCODE_P},
    {155, "Q", SDL_SCANCODE_Q},
    {156, "R", SDL_SCANCODE_R},
    {157, "S", SDL_SCANCODE_S},
    {158, "T", SDL_SCANCODE_T},
    {159, "U", SDL_SCANCODE_U},
    {160, "V", SDL_SCANCODE_V},
    {161, "W", SDL_SCANCODE_W},
    {162, "X", SDL_SCANCODE_X},
    {163, "Y", SDL_SCANCODE_Y},
    {164, "Z", SDL_SCANCODE_Z},
    {184, "F1", SDL_SCANCODE_F1},
    {185, "F2", SDL_SCANCODE_F2},
    {186, "F3", SDL_SCANCODE_F3},
    {187, "F4", SDL_SCANCODE_F4},
    {188, "F5", SDL_SCANCODE_F5},
    {189, "F6", SDL_SCANCODE_F6},
    {190, "F7", SDL_SCANCODE_F7},
    {191, "F8", SDL_SCANCODE_F8},
    {192, "F9", SDL_SCANCODE_F9},
    {193, "F10", SDL_SCANCODE_F10},
    {194, "F11", SDL_SCANCODE_F11},
    {195, "F12", SDL_SCANCODE_F12},
};

// Each entry's code equals its array index, which findPadControl(unsigned) relies on, so new
// entries must keep that order. Stick directions split one SDL axis into two controls: up and left
// read the negative side of Y and X, down and right the positive side.
constexpr PadControl kPadControls[] = {
    {0, "dpup", PadSource::Button, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {1, "dpdown", PadSource::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {2, "dpleft", PadSource::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {3, "dpright", PadSource::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {4, "start", PadSource::Button, SDL_CONTROLLER_BUTTON_START},
    {5, "back", PadSource::Button, SDL_CONTROLLER_BUTTON_BACK},
    {6, "leftstick", PadSource::Button, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {7, "rightstick", PadSource::Button, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {8, "leftshoulder", PadSource::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {9, "rightshoulder", PadSource::Button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {10, "a", PadSource::Button, SDL_CONTROLLER_BUTTON_A},
    {11, "b", PadSource::Button, SDL_CONTROLLER_BUTTON_B},
    {12, "x", PadSource::Button, SDL_CONTROLLER_BUTTON_X},
    {13, "y", PadSource::Button, SDL_CONTROLLER_BUTTON_Y},
    {14, "leftstickup", PadSource::AxisNegative, SDL_CONTROLLER_AXIS_LEFTY},
    {15, "leftstickdown", PadSource::AxisPositive, SDL_CONTROLLER_AXIS_LEFTY},
    {16, "leftstickleft", PadSource::AxisNegative, SDL_CONTROLLER_AXIS_LEFTX},
    {17, "leftstickright", PadSource::AxisPositive, SDL_CONTROLLER_AXIS_LEFTX},
    {18, "rightstickup", PadSource::AxisNegative, SDL_CONTROLLER_AXIS_RIGHTY},
    {19, "rightstickdown", PadSource::AxisPositive, SDL_CONTROLLER_AXIS_RIGHTY},
    {20, "rightstickleft", PadSource::AxisNegative, SDL_CONTROLLER_AXIS_RIGHTX},
    {21, "rightstickright", PadSource::AxisPositive, SDL_CONTROLLER_AXIS_RIGHTX},
    {22, "lefttrigger", PadSource::Trigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {23, "righttrigger", PadSource::Trigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

// The axis index is SDL's own axis value, so the backend can pass it straight to
// SDL_GameControllerGetAxis. The trigger names here also appear in the pad control table, where
// they mean the 0..1 control rather than the raw axis.
constexpr VInputCodeTable::PadAxis kPadAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, "leftx"},
    {SDL_CONTROLLER_AXIS_LEFTY, "lefty"},
    {SDL_CONTROLLER_AXIS_RIGHTX, "rightx"},
    {SDL_CONTROLLER_AXIS_RIGHTY, "righty"},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, "lefttrigger"},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "righttrigger"},
};

// These codes belong to the mouse device alone. They overlap key codes (31 is also KP6) without
// clashing, because each device is looked up in its own table.
constexpr VInputCodeTable::MouseButton kMouseButtons[] = {
    {31, "left", SDL_BUTTON_LEFT},
    {32, "right", SDL_BUTTON_RIGHT},
    {33, "middle", SDL_BUTTON_MIDDLE},
};

// Makes sure SDL's axis count matches the engine's, so every SDL axis index fits the pad's axis
// storage.
static_assert(SDL_CONTROLLER_AXIS_MAX == VInputCodeTable::PAD_AXIS_COUNT);

// Returns the first entry that matches. The tables are small, so a linear scan is used.
template <class T, class Pred> const T* findIn(std::span<const T> table, Pred pred) {
  for (const T& entry : table) {
    if (pred(entry))
      return &entry;
  }
  return nullptr;
}

// A null on either side never matches, which keeps strcasecmp from ever seeing a null; case is
// ignored, so "LeftShoulder" matches "leftshoulder".
bool sameName(const char* a, const char* b) {
  return a && b && strcasecmp(a, b) == 0;
}

} // namespace

std::span<const Key> VInputCodeTable::keys() {
  return kKeys;
}
std::span<const PadControl> VInputCodeTable::padControls() {
  return kPadControls;
}
std::span<const VInputCodeTable::PadAxis> VInputCodeTable::padAxes() {
  return kPadAxes;
}
std::span<const VInputCodeTable::MouseButton> VInputCodeTable::mouseButtons() {
  return kMouseButtons;
}

const Key* VInputCodeTable::findKey(unsigned code) {
  return findIn(keys(), [code](const Key& k) { return k.code == code; });
}
const Key* VInputCodeTable::findKey(const char* name) {
  return findIn(keys(), [name](const Key& k) { return sameName(k.name, name); });
}
const Key* VInputCodeTable::findKeyForScancode(int sdlScancode) {
  // Unlisted scancodes give nullptr, and the SDL backend then drops the key event.
  return findIn(keys(), [sdlScancode](const Key& k) { return k.sdlScancode == sdlScancode; });
}
const PadControl* VInputCodeTable::findPadControl(unsigned code) {
  // Indexes directly. For example, code 14 gives "leftstickup", and any code of PAD_CONTROL_COUNT
  // or more gives nullptr.
  return code < PAD_CONTROL_COUNT ? &kPadControls[code] : nullptr;
}
const PadControl* VInputCodeTable::findPadControl(const char* name) {
  return findIn(padControls(), [name](const PadControl& c) { return sameName(c.name, name); });
}
// The source is checked because sdlIndex holds both button and axis values in one int. Without the
// check, an axis entry whose value happened to equal the button's could be returned.
const PadControl* VInputCodeTable::findPadButton(int sdlButton) {
  return findIn(padControls(), [sdlButton](const PadControl& c) {
    return c.source == PadSource::Button && c.sdlIndex == sdlButton;
  });
}
// Returns SDL's axis index, or -1 for an unknown or null name.
int VInputCodeTable::findPadAxis(const char* name) {
  const PadAxis* axis = findIn(padAxes(), [name](const PadAxis& a) { return sameName(a.name, name); });
  return axis ? axis->index : -1;
}
const VInputCodeTable::MouseButton* VInputCodeTable::findMouseButton(unsigned code) {
  return findIn(mouseButtons(), [code](const MouseButton& b) { return b.code == code; });
}
const VInputCodeTable::MouseButton* VInputCodeTable::findMouseButton(const char* name) {
  return findIn(mouseButtons(), [name](const MouseButton& b) { return sameName(b.name, name); });
}
const VInputCodeTable::MouseButton* VInputCodeTable::findMouseButtonForSdl(int sdlButton) {
  // SDL buttons other than left, right and middle, such as the side buttons, give nullptr and are
  // ignored.
  return findIn(mouseButtons(), [sdlButton](const MouseButton& b) { return b.sdlButton == sdlButton; });
}
