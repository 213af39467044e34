/*
 * Reads keyboard, mouse and two pads once per frame into three PlayerInputState blocks, and keeps
 * the mouse cursor and the icon sheet of the last used device. update takes a snapshot of every
 * trigger, then fills the driving values by input mode, the menu navigation values, the combined
 * block, the edge gates and the last device, in that order. The input mode comes from the state
 * slots added in the constructor, through setLocalState. initInputMaps binds the device controls
 * to the triggers and loads the icon sheets.
 */
#include "vehicles/VantelInputManager.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VInputMap.h"
#include "engine/render/VisTextureManager_cl.h"
#include "framework/VantelEvents.h"
#include "presentation/gui/GUIManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "replication-plugin/VRakNetManager.h"

VantelInputManager* VantelInputManager::sGlobalManager = nullptr;
// Pads are assumed until another device is seen in use. The texture stays null until initInputMaps
// loads the pad sheet.
InputDevice::Enum VantelInputManager::sLastUsedInputDevice = InputDevice::Pad;
VTextureObject* VantelInputManager::sLastUsedInputTexture = nullptr;

namespace {

// The device controls of each trigger. Keyboard: up to four key codes (0:
// none); pads: one control, analog ones with the larger dead zone.
struct TriggerControls {
  unsigned keys[VantelInputManager::KeyboardAlternatives];
  unsigned padControl;
  bool padAnalog;
};

// The row index is the trigger number used throughout the manager. Several rows share keys, so one
// key can raise several triggers at once: for example, rows 0, 8 and 15 all react to key 102.
constexpr TriggerControls kTriggers[VantelInputManager::TriggerCount] = {
    {{102, 161, 164, 0}, 14, true},   // 0 up
    {{103, 157, 0, 0}, 15, true},     // 1 down
    {{104, 139, 155, 0}, 16, true},   // 2 left
    {{105, 142, 0, 0}, 17, true},     // 3 right
    {{106, 87, 0, 0}, 10, false},     // 4 fire, accept
    {{101, 82, 145, 143}, 11, false}, // 5 secondary fire, back
    {{146, 76, 0, 0}, 12, false},     // 6 boost
    {{144, 78, 0, 0}, 13, false},     // 7 share torvalen, shop action
    {{102, 161, 164, 0}, 23, true},   // 8 accelerate, next page
    {{103, 157, 0, 0}, 22, true},     // 9 brake, previous page
    {{100, 155, 0, 0}, 9, false},     // 10 next page
    {{99, 0, 0, 0}, 8, false},        // 11 previous page
    {{0, 184, 0, 0}, 4, false},       // 12 drop-in (alternative 1 only)
    {{101, 0, 0, 0}, 4, false},       // 13
    {{195, 0, 0, 0}, 5, false},       // 14
    {{102, 0, 0, 0}, 14, true},       // 15
    {{103, 0, 0, 0}, 15, true},       // 16
    {{101, 0, 0, 0}, 11, false},      // 17
    // 18: the key the icon of its buttons shows (Shift, as the boost's
    // second key), beside the boost's first.
    {{146, 76, 0, 0}, 12, false},
};

// Triggers whose pressed value is gated (8 to 11 are only ever held).
bool isGated(int trigger) {
  // Triggers 8 to 11 are never gated. Their gate keeps its initial 0, and only their held values
  // are read.
  return trigger <= 7 || trigger >= 12;
}

// Mouse controls added to triggers 4, 5 and 6 (left, right, middle button).
constexpr unsigned kMouseControls[3] = {31, 32, 33};

float padFirst(float pad, float keyboard) {
  return pad != 0.0f ? pad : keyboard;
}

} // namespace

// The frame's trigger values per device.
struct VantelInputManager::Devices {
  float pad0[TriggerCount];
  float pad1[TriggerCount];
  float keyboard[TriggerCount];
  float mouse[3]; // triggers 4, 5, 6

  // Accelerate minus brake: with both fully held the throttle is 0, and with brake alone it is -1.
  float throttle(const float* t) const { return t[8] - t[9]; }
  // Right minus left: right fully held with left idle gives 1.
  float steering(const float* t) const { return t[3] - t[2]; }
};

// In-game menus, level complete, death and press-start select the menu modes. These fall into the
// default branch of updateDrivingValues, which zeroes all driving values.
VantelInputManager::VantelInputManager() {
  using S = VantelStates;
  addStateSlot({S::SinglePlayer}, InputMode::OnePlayerMenu, InputMode::TwoPlayers);
  addStateSlot({S::Multiplayer}, InputMode::TwoPlayersMenu, 0);
  addStateSlot({S::InGame, S::SinglePlayer}, InputMode::OnePlayer, 0);
  addStateSlot({S::InGame, S::Multiplayer}, InputMode::TwoPlayers, 0);
  addStateSlot({S::Mainmenu}, InputMode::OnePlayer, 0);
  addStateSlot({S::NetworkLobbyLAN}, InputMode::OnePlayer, 0);
  addStateSlot({S::NetworkLobbyInternet}, InputMode::OnePlayer, 0);
  addStateSlot({S::InGame, S::Multiplayer, S::NetworkMultiplayer}, InputMode::Network, 0);
  for (S::Enum s : {S::MenuVisible, S::LevelComplete, S::DeathCamPlaying, S::PlayerDead, S::PressStart}) {
    addStateSlot({S::InGame, S::SinglePlayer, s}, InputMode::OnePlayerMenu, 0);
    addStateSlot({S::InGame, S::Multiplayer, s}, InputMode::TwoPlayersMenu, 0);
  }
  // One alternative per pad and four for the keyboard, matching the columns of kTriggers.
  m_pad0Map = std::make_unique<VInputMap>(TriggerCount, 1);
  m_pad1Map = std::make_unique<VInputMap>(TriggerCount, 1);
  m_keyboardMap = std::make_unique<VInputMap>(TriggerCount, KeyboardAlternatives);
  // Callback1 drives update and Callback2 drives the cursor. OnHandleCallback tells them apart by
  // sender.
  Vantel::VantelCallback1.RegisterCallback(this);
  Vantel::VantelCallback2.RegisterCallback(this);
  createCursor();
}

VantelInputManager::~VantelInputManager() {
  Vantel::VantelCallback1.DeregisterCallback(this);
  Vantel::VantelCallback2.DeregisterCallback(this);
  m_cursorStates = nullptr;
  m_cursorBlender.reset();
  m_cursor = nullptr;
  // The static texture pointer is a raw pointer and may point at a freed sheet once these smart
  // pointers let go, so it is cleared when it points at one of them.
  if (sLastUsedInputTexture == m_keyboardIcons.GetPtr() || sLastUsedInputTexture == m_padIcons.GetPtr())
    sLastUsedInputTexture = nullptr;
}

void VantelInputManager::initInputMaps() {
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  VJoypad& pad0 = VInputDeviceManagerPC::GetPad(0);
  VJoypad& pad1 = VInputDeviceManagerPC::GetPad(1);
  for (int t = 0; t < TriggerCount; ++t) {
    const TriggerControls& c = kTriggers[t];
    for (int alt = 0; alt < KeyboardAlternatives; ++alt) {
      // Key code 0 marks an unused alternative, so row 12 maps only its second key, in alternative
      // 1.
      if (c.keys[alt] != 0)
        m_keyboardMap->MapInputDeviceControlValue(t, alt, keyboard, c.keys[alt], DigitalDeadZone);
    }
    // Pad controls marked analog get the larger 0.25 dead zone. Other pad controls and every key
    // use 0.2.
    const float padDeadZone = c.padAnalog ? AnalogDeadZone : DigitalDeadZone;
    m_pad0Map->MapInputDeviceControlValue(t, 0, pad0, c.padControl, padDeadZone);
    m_pad1Map->MapInputDeviceControlValue(t, 0, pad1, c.padControl, padDeadZone);
  }
  m_keyboardIcons = Vision::TextureManager.Load2DTexture(KeyboardIconSheet);
  m_padIcons = Vision::TextureManager.Load2DTexture(PadIconSheet);
  // Pad icons are shown first, matching the initial Pad in sLastUsedInputDevice.
  sLastUsedInputTexture = m_padIcons.GetPtr();
}

void VantelInputManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback1)
    update();
  else if (data->m_pSender == &Vantel::VantelCallback2)
    updateCursor(menuTimeDifference());
}

void VantelInputManager::createCursor() {
  // The cursor lives on the GUI overlay; without the toolkit there is none.
  if (!GUIManager::sGlobalManager)
    return;
  m_cursor = new VantelImage<VantelGUIObjectOffsetPolicy>(CursorLayer);
  m_cursor->loadTexture(CursorTexture);
  m_cursorBlender = std::make_unique<VantelGUIOffsetBlender>();
  // The blender moves the cursor by an offset for the idle slide. The state object below animates
  // it separately per game state.
  m_cursorBlender->addOffsetObject(m_cursor.GetPtr());
  // Shown in menus, hidden while a level or a cut-scene plays (unless a
  // menu is open over it, or the press-start screen shows).
  m_cursorStates = new VantelGUIOffsetWithStates();
  m_cursorStates->addOffsetAnimationObject(m_cursor.GetPtr());
  m_cursorStates->setDefaultState(0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0);
  using S = VantelStates;
  for (S::Enum s : {S::InGame, S::Cutscene, S::IntroCutscene})
    m_cursorStates->addState({s}, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0);
  for (S::Enum s :
       {S::MenuVisible, S::LevelComplete, S::PlayerDead, S::OptionsMenu, S::HelpScreen, S::PressStart})
    m_cursorStates->addState({S::InGame, s}, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0);
  // PressStart gets its own states, including PressStart together with IntroCutscene. This keeps
  // the cursor shown there, even though IntroCutscene alone hides it.
  m_cursorStates->addState({S::PressStart}, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0);
  m_cursorStates->addState({S::PressStart, S::IntroCutscene}, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0);
}

VantelImage<VantelGUIObjectOffsetPolicy>* VantelInputManager::getCursor() const {
  return m_cursor.GetPtr();
}

void VantelInputManager::updateCursor(float dt) {
  const VMousePC& mouse = Vision::Mouse;
  // Any movement or a held left button counts as activity. The timer restarts at CursorIdleTime,
  // and the offset returns to 0 within 0.1 s.
  if (mouse.GetDeltaX() != 0.0f || mouse.GetDeltaY() != 0.0f || mouse.IsLeftButtonPressed()) {
    cursorIdleTimer = CursorIdleTime;
    if (m_cursorBlender)
      m_cursorBlender->fadeToOffset(0.1f, false, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  // At 60 frames per second the 5 s run out after about 300 idle frames. From then on the timer
  // stays clamped at 0, and the 2 s slide is requested again every frame.
  cursorIdleTimer -= dt;
  if (cursorIdleTimer <= 0.0f) {
    cursorIdleTimer = 0.0f;
    // The idle cursor moves away: its x offset slides to -1 over 2 s (the
    // opacity stays as the states give it).
    if (m_cursorBlender)
      m_cursorBlender->fadeToOffset(2.0f, false, 0.0f, -1.0f, 0.0f, 0.0f);
  }
  if (m_cursor) {
    // The position follows the mouse even while the cursor is slid aside or faded.
    m_cursor->x = mouse.GetX();
    m_cursor->y = mouse.GetY();
  }
}

void VantelInputManager::update() {
  VActionManager* console = Vision::GetActionManager();
  // An open console or a text entry freezes the blocks at their last values. The gates and the
  // last used device are not updated either.
  if ((console && console->IsConsoleActive()) || inputBlocked)
    return;

  Devices d;
  for (int t = 0; t < TriggerCount; ++t) {
    d.pad0[t] = m_pad0Map->GetTriggerState(t);
    d.pad1[t] = m_pad1Map->GetTriggerState(t);
    d.keyboard[t] = m_keyboardMap->GetTriggerState(t);
  }
  VMousePC& mouse = VInputDeviceManagerPC::GetMouse();
  for (int i = 0; i < 3; ++i)
    d.mouse[i] = mouse.GetControlValue(kMouseControls[i], 0.0f);

  // The order matters. Navigation multiplies by the gates of the previous update. If
  // updateEdgeGates ran before it, every pressed value would be 0 while its trigger is held.
  updateDrivingValues(d);
  updateNavigationValues(d);
  updateCombinedBlock();
  updateEdgeGates();
  updateLastUsedDevice();
}

void VantelInputManager::updateDrivingValues(const Devices& d) {
  PlayerInputState& b0 = blocks[0];
  PlayerInputState& b1 = blocks[1];
  const float* kb = d.keyboard;
  // Menu modes and any unlisted mode take the default branch.
  switch (m_inputMode) {
  case InputMode::OnePlayer:
    // Player 1 gets pad 0 plus keyboard and mouse, and player 2 gets pad 1 only.
    b0.throttle = padFirst(d.throttle(d.pad0), d.throttle(kb));
    b0.steering = padFirst(d.steering(d.pad0), d.steering(kb));
    // Fire values take the largest reading over the devices, so a partly pressed analog control
    // never lowers a fully pressed key.
    b0.fire = std::max({kb[4], d.mouse[0], d.pad0[4]});
    b0.secondaryFire = std::max({kb[5], d.mouse[1], d.pad0[5]});
    b0.boost = std::max({kb[6], d.mouse[2], d.pad0[6]});
    b0.shareRequest = 0.0f;
    b1.throttle = d.throttle(d.pad1);
    b1.steering = d.steering(d.pad1);
    b1.fire = d.pad1[4];
    b1.secondaryFire = d.pad1[5];
    b1.boost = d.pad1[6];
    b1.shareRequest = 0.0f;
    // Drop-in comes from keyboard trigger 12 and pad 1 only, and is written to both blocks.
    b0.dropIn = b1.dropIn = std::max(kb[12], d.pad1[12]);
    break;
  case InputMode::TwoPlayers:
    // In two-player mode pad 0 alone is player 1, and the keyboard and mouse join pad 1 for player
    // 2.
    b0.throttle = d.throttle(d.pad0);
    b0.steering = d.steering(d.pad0);
    b0.fire = d.pad0[4];
    b0.secondaryFire = d.pad0[5];
    b0.boost = d.pad0[6];
    b0.shareRequest = d.pad0[7];
    b1.throttle = padFirst(d.throttle(d.pad1), d.throttle(kb));
    b1.steering = padFirst(d.steering(d.pad1), d.steering(kb));
    b1.fire = std::max({kb[4], d.mouse[0], d.pad1[4]});
    b1.secondaryFire = std::max({kb[5], d.mouse[1], d.pad1[5]});
    b1.boost = std::max({kb[6], d.mouse[2], d.pad1[6]});
    b1.shareRequest = std::max(kb[7], d.pad1[7]);
    break;
  case InputMode::Network: {
    // A client's local player writes block 1 and the host's writes block 0. The other block is not
    // written here.
    const bool client = VRakNetManager::GlobalManager().GetNetType() == VNT_Client;
    PlayerInputState& local = client ? b1 : b0;
    local.throttle = padFirst(d.throttle(d.pad0), d.throttle(kb));
    local.steering = padFirst(d.steering(d.pad0), d.steering(kb));
    // Here the devices are summed and capped at 1 instead of taking the maximum. For example, a
    // pad at 0.4 and a mouse at 0.3 give 0.7, where the maximum would give 0.4.
    local.fire = std::min(1.0f, d.mouse[0] + d.pad0[4] + kb[4]);
    local.secondaryFire = std::min(1.0f, d.mouse[1] + d.pad0[5] + kb[5]);
    local.boost = std::min(1.0f, d.mouse[2] + d.pad0[6] + kb[6]);
    local.shareRequest = std::max(d.pad0[7], kb[7]);
    break;
  }
  default:
    for (PlayerInputState* b : {&b0, &b1}) {
      // Clears every field from Throttle to ShareRequest by index, which relies on those actions
      // being consecutive.
      for (int f = InputActions::Throttle; f <= InputActions::ShareRequest; ++f)
        b->at(f) = 0.0f;
      b->dropIn = 0.0f;
    }
    break;
  }
}

void VantelInputManager::updateNavigationValues(const Devices& d) {
  // The keyboard joins player 1's block in these modes and player 2's otherwise, as in the driving
  // values.
  const bool keyboardWithPlayer1 = m_inputMode == InputMode::OnePlayer ||
                                   m_inputMode == InputMode::OnePlayerMenu ||
                                   m_inputMode == InputMode::Network;
  const float* kb = d.keyboard;
  for (int b = 0; b < 2; ++b) {
    PlayerInputState& block = blocks[b];
    const float* pad = b == 0 ? d.pad0 : d.pad1;
    // This is true for block 0 when the keyboard is with player 1, and for block 1 otherwise.
    const bool withKeyboard = (b == 0) == keyboardWithPlayer1;
    auto held = [&](int t) { return withKeyboard ? std::max(pad[t], kb[t]) : pad[t]; };
    // A pressed value is nonzero only when the trigger was idle on every device at the end of the
    // previous update. For example, holding accept gives 1 on the first frame and 0 after that,
    // until it is released.
    auto pressed = [&](int t) { return held(t) * m_edgeGate[t]; };

    block.up = held(0);
    block.down = held(1);
    block.left = held(2);
    block.right = held(3);
    block.acceptPressed = pressed(4);
    block.backPressed = pressed(5);
    block.downPressed = pressed(1);
    block.upPressed = pressed(0);
    // Page values are held, not gated. They come from pad accelerate and brake and triggers 10 and
    // 11, but only the keyboard's 10 and 11, since its 8 and 9 share their keys with triggers 0
    // and 1.
    block.nextPage = std::max({pad[8], pad[10], withKeyboard ? kb[10] : 0.0f});
    block.previousPage = std::max({pad[9], pad[11], withKeyboard ? kb[11] : 0.0f});
    block.boostPressed = pressed(6);
    block.trigger13Pressed = pressed(13);
    block.trigger7Pressed = pressed(7);
    block.trigger14Pressed = pressed(14);
    block.trigger12Pressed = pressed(12);
    block.trigger15Pressed = pressed(15);
    block.trigger16Pressed = pressed(16);
    block.trigger17Pressed = pressed(17);
    block.leftPressed = pressed(2);
    block.rightPressed = pressed(3);
    // With the keyboard on player 1, block 1 loses trigger 13. Triggers 7, 12 and 14 then read pad
    // 0 in both blocks (plus the keys for 7 and 12), so pad 1 never drives them.
    if (keyboardWithPlayer1) {
      if (b == 1)
        block.trigger13Pressed = 0.0f;
      block.trigger7Pressed = std::max(d.pad0[7], kb[7]) * m_edgeGate[7];
      block.trigger12Pressed = std::max(d.pad0[12], kb[12]) * m_edgeGate[12];
      block.trigger14Pressed = d.pad0[14] * m_edgeGate[14];
      // Pad 0's boost button, and the keyboard's trigger 18 in the block
      // the keyboard plays: a button reading this value shows Shift when
      // the keys were used last, whoever's the keyboard is.
      block.pad0Trigger6Or18 = withKeyboard ? std::max(d.pad0[6], kb[18]) : d.pad0[6];
    } else {
      // Otherwise block 0 reads pad 0's trigger 18 and block 1 adds the keyboard's, both gated.
      block.pad0Trigger6Or18 =
          b == 0 ? d.pad0[18] * m_edgeGate[18] : std::max(d.pad0[18], kb[18]) * m_edgeGate[18];
    }
    // Pad 0's held trigger 7, ungated, in both blocks whatever the mode.
    block.pad0Trigger7 = d.pad0[7];
    block.upOrRight = std::max(block.up, block.right);
    block.downOrLeft = std::max(block.down, block.left);
  }
}

void VantelInputManager::updateCombinedBlock() {
  PlayerInputState& all = blocks[2];
  const PlayerInputState& b0 = blocks[0];
  const PlayerInputState& b1 = blocks[1];
  for (int f = 0; f < PlayerInputState::FieldCount; ++f) {
    // Share requests are never merged, so the combined block keeps the shareRequest value it has.
    if (f == InputActions::ShareRequest)
      continue;
    // Every other field takes the larger of the two players, so either player can drive a menu.
    // dropIn, pad0Trigger7 and the two direction pairs are then set directly.
    all.at(f) = std::max(b0.getValue(f), b1.getValue(f));
  }
  all.dropIn = b0.dropIn;
  all.pad0Trigger7 = b0.pad0Trigger7;
  all.upOrRight = std::max(all.up, all.right);
  all.downOrLeft = std::max(all.down, all.left);
  VMousePC& mouse = VInputDeviceManagerPC::GetMouse();
  // The order here is left, middle, right, unlike kMouseControls, which runs left, right, middle.
  const float now[3] = {mouse.IsLeftButtonPressed() ? 1.0f : 0.0f,
                        mouse.IsMiddleButtonPressed() ? 1.0f : 0.0f,
                        mouse.IsRightButtonPressed() ? 1.0f : 0.0f};
  // A click counts only on the frame the button goes down: a button also held on the previous
  // frame gives 0.
  all.leftMousePressed = now[0] != 0.0f && m_previousMouse[0] == 0.0f ? 1.0f : 0.0f;
  all.middleMousePressed = now[1] != 0.0f && m_previousMouse[1] == 0.0f ? 1.0f : 0.0f;
  all.rightMousePressed = now[2] != 0.0f && m_previousMouse[2] == 0.0f ? 1.0f : 0.0f;
  for (int i = 0; i < 3; ++i)
    m_previousMouse[i] = now[i];
}

void VantelInputManager::updateEdgeGates() {
  for (int t = 0; t < TriggerCount; ++t) {
    if (!isGated(t))
      continue;
    // The gates read the maps again instead of the snapshot. The mouse is left out, as no pressed
    // value includes it.
    const bool idle = m_pad0Map->GetTriggerState(t) == 0.0f && m_keyboardMap->GetTriggerState(t) == 0.0f &&
                      m_pad1Map->GetTriggerState(t) == 0.0f;
    m_edgeGate[t] = idle ? 1.0f : 0.0f;
  }
}

void VantelInputManager::updateLastUsedDevice() {
  auto anyActive = [](const VInputMap& map) {
    // Raw values of triggers 0 to 14, except 13, count as use.
    for (int t = 0; t <= 14; ++t) {
      if (t == 13)
        continue;
      if (map.GetRawTriggerValue(t) != 0.0f)
        return true;
    }
    return false;
  };
  // Pads take precedence: any pad activity shows the pad icons and ends the check.
  if (anyActive(*m_pad0Map) || anyActive(*m_pad1Map)) {
    sLastUsedInputDevice = InputDevice::Pad;
    sLastUsedInputTexture = m_padIcons.GetPtr();
    return;
  }
  // Without a pad the buttons on screen show the keys that press them.
  const bool padConnected =
      VInputDeviceManagerPC::GetPad(0).IsActive() || VInputDeviceManagerPC::GetPad(1).IsActive();
  VMousePC& mouse = VInputDeviceManagerPC::GetMouse();
  // Keyboard icons are chosen when no pad is active at all, or when the keyboard or mouse was
  // used. Otherwise nothing changes, so an idle connected pad keeps whichever icons were shown
  // last.
  if (!padConnected || anyActive(*m_keyboardMap) || mouse.HasChanged() || mouse.IsLeftButtonPressed()) {
    sLastUsedInputDevice = InputDevice::KeyboardAndMouse;
    sLastUsedInputTexture = m_keyboardIcons.GetPtr();
  }
}
