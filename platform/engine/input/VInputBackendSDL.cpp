/*
 * Feeds real SDL2 devices into the device manager's keyboard, mouse and pads. Keyboard and mouse
 * change only through window events handed to handleSdlEvent. Controllers are polled in update:
 * SDL's controller state is refreshed, scanControllers closes detached controllers and opens new
 * ones into the lowest free slot, and then each open slot's buttons and axes are copied into the
 * VJoypad with the same index. m_slots holds the open SDL controllers by pad index, and closeSlot
 * keeps the pad's connected flag in step with it.
 */
#include "engine/input/VInputBackendSDL.h"

#include <SDL2/SDL.h>

#include "engine/Vision.h"
#include "engine/input/VInputCodeTable.h"

namespace {
// SDL rumble lasts at most this long per call; the game sets motors for at
// most 32 s at a time and always switches them off again.
constexpr Uint32 kRumbleMs = 0xFFFF;

// SDL axes run from -32768 to 32767, so dividing by 32767 maps the top to exactly 1. The bottom
// gives about -1.00003, which is clamped to -1.
float axisValue(Sint16 raw) {
  float v = static_cast<float>(raw) / 32767.0f;
  return v < -1.0f ? -1.0f : v;
}
} // namespace

bool VInputBackendSDL::init() {
  // SDL_InitSubSystem returns 0 on success.
  m_controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!m_controllers)
    Vision::Error.Warning("Game controllers are not available: %s", SDL_GetError());
  // Succeeds either way, because only the pads depend on the controller subsystem.
  return true;
}

void VInputBackendSDL::deInit() {
  for (int slot = 0; slot < VInputDeviceManagerPC::MAX_PADS; ++slot)
    closeSlot(slot);
  // Quits only after a successful init, so each init is matched by one quit.
  if (m_controllers)
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  m_controllers = false;
}

void VInputBackendSDL::closeSlot(int slot) {
  if (m_slots[slot]) {
    SDL_GameControllerClose(m_slots[slot]);
    m_slots[slot] = nullptr;
  }
  // Runs for empty slots too, so every pad reads disconnected after deInit.
  VInputDeviceManagerPC::GetPad(slot).setConnected(false);
}

void VInputBackendSDL::scanControllers() {
  for (int slot = 0; slot < VInputDeviceManagerPC::MAX_PADS; ++slot) {
    // Detached slots are freed first, so a controller plugged back in can reuse its slot in the
    // same scan.
    if (m_slots[slot] && !SDL_GameControllerGetAttached(m_slots[slot]))
      closeSlot(slot);
  }
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i))
      continue;
    // Device index i can change between scans, but an open controller keeps its instance id, so
    // ids are compared to avoid opening one controller twice.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = false;
    int freeSlot = -1;
    // One pass finds both whether this controller is already open and the lowest free slot.
    for (int slot = 0; slot < VInputDeviceManagerPC::MAX_PADS; ++slot) {
      if (m_slots[slot] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_slots[slot])) == id)
        open = true;
      else if (!m_slots[slot] && freeSlot < 0)
        freeSlot = slot;
    }
    // A controller found while all slots are full is skipped and picked up by a later scan once a
    // slot frees.
    if (open || freeSlot < 0)
      continue;
    // If opening fails, the slot stays null and the controller is tried again next frame.
    m_slots[freeSlot] = SDL_GameControllerOpen(i);
    if (m_slots[freeSlot])
      VInputDeviceManagerPC::GetPad(freeSlot).setConnected(true);
  }
}

void VInputBackendSDL::update() {
  if (!m_controllers)
    return;
  // Refreshes the open controllers' state so the reads below see current values.
  SDL_GameControllerUpdate();
  scanControllers();
  for (int slot = 0; slot < VInputDeviceManagerPC::MAX_PADS; ++slot) {
    SDL_GameController* c = m_slots[slot];
    if (!c)
      continue;
    VJoypad& pad = VInputDeviceManagerPC::GetPad(slot);
    for (const VInputCodeTable::PadControl& control : VInputCodeTable::padControls()) {
      // Entries sourced from axes are skipped here; their raw axes are written by the loop below.
      if (control.source == VInputCodeTable::PadSource::Button)
        pad.setButton(control.code, SDL_GameControllerGetButton(
                                        c, static_cast<SDL_GameControllerButton>(control.sdlIndex)) != 0);
    }
    // axis.index is used directly as the SDL axis, since the table is built from SDL's axis
    // values.
    for (const VInputCodeTable::PadAxis& axis : VInputCodeTable::padAxes())
      pad.setAxis(axis.index,
                  axisValue(SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(axis.index))));
  }
}

void VInputBackendSDL::setPadMotors(int pad, unsigned short first, unsigned short second) {
  if (pad < 0 || pad >= VInputDeviceManagerPC::MAX_PADS || !m_slots[pad])
    return;
  // Rumble is optional hardware: a pad without motors simply does not shake.
  SDL_GameControllerRumble(m_slots[pad], first, second, first || second ? kRumbleMs : 0);
}

void VInputBackendSDL::handleSdlEvent(const SDL_Event& event) {
  switch (event.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    // Scancodes missing from the key table are ignored.
    if (const VInputCodeTable::Key* key = VInputCodeTable::findKeyForScancode(event.key.keysym.scancode)) {
      // A held key's repeats reach text fields only, never the key's state.
      if (event.key.repeat) {
        if (event.type == SDL_KEYDOWN)
          VInputDeviceManagerPC::GetKeyboard().repeatKey(key->code);
      } else {
        VInputDeviceManagerPC::GetKeyboard().setKeyDown(key->code, event.type == SDL_KEYDOWN);
      }
    }
    return;
  case SDL_TEXTINPUT:
    VInputDeviceManagerPC::GetKeyboard().addText(event.text.text);
    return;
  case SDL_MOUSEMOTION:
    // Both the absolute position and the relative motion are recorded from the same event.
    VInputDeviceManagerPC::GetMouse().setPosition(static_cast<float>(event.motion.x),
                                                  static_cast<float>(event.motion.y));
    VInputDeviceManagerPC::GetMouse().addMotion(static_cast<float>(event.motion.xrel),
                                                static_cast<float>(event.motion.yrel));
    return;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    if (const VInputCodeTable::MouseButton* b = VInputCodeTable::findMouseButtonForSdl(event.button.button))
      VInputDeviceManagerPC::GetMouse().setButton(b->code, event.type == SDL_MOUSEBUTTONDOWN);
    return;
  case SDL_MOUSEWHEEL: {
    int clicks = event.wheel.y;
    // A flipped wheel reports inverted values, so negating it keeps positive clicks meaning the
    // same physical direction.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
      clicks = -clicks;
    // Only the vertical wheel is used; horizontal scrolling is dropped.
    VInputDeviceManagerPC::GetMouse().addWheel(clicks);
    return;
  }
  // All other SDL events are ignored.
  default:
    return;
  }
}
