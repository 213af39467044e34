#pragma once
#include <memory>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VTextureObject.h"
#include "framework/VantelStateHolder.h"
#include "players/PlayerNumber.h"
#include "vehicles/PlayerInputState.h"

class IVInputDevice;
class VInputMap;
class VantelGUIObjectOffsetPolicy;
class VantelGUIOffsetBlender;
class VantelGUIOffsetWithStates;
template <class Policy> class VantelImage;

// The last device a player used: screens show matching button icons.
struct InputDevice {
  enum Enum : int { Pad = 0, KeyboardAndMouse = 1 };
};

// The input modes, the manager's local states: which devices feed which
// input block.
struct InputMode {
  enum Enum : int { OnePlayer = 0, TwoPlayers = 1, OnePlayerMenu = 2, TwoPlayersMenu = 3, Network = 4 };
};

// The one place that reads keyboard, mouse and the two pads. Every frame
// (Vantel::VantelCallback1) it turns them into three input blocks: player 1,
// player 2 and a combined block for menus that any player may drive.
// Everything else reads the blocks, never the devices.
//
// Devices go through three input maps of 19 triggers: pad 0 and pad 1 (one
// alternative each) and the keyboard (four alternatives); the mouse buttons
// add to triggers 4, 5 and 6. Pressed values are held values gated by the
// trigger's edge gate: 1 when the trigger was inactive on every device at
// the end of the previous update.
class VantelInputManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  static constexpr int TriggerCount = 19;
  static constexpr int KeyboardAlternatives = 4;
  static constexpr float AnalogDeadZone = 0.25f;
  static constexpr float DigitalDeadZone = 0.2f;
  static constexpr const char* KeyboardIconSheet = "textures/gui/icon_buttons_keyboard.dds";
  static constexpr const char* PadIconSheet = "textures/gui/icon_buttons_xbox360.dds";
  static constexpr const char* CursorTexture = "textures/gui/mouseCursor.dds";
  // Seconds without mouse activity before the cursor moves away.
  static constexpr float CursorIdleTime = 5.0f;
  // The GUI layer of the cursor: above every menu and the letterbox bars.
  static constexpr int CursorLayer = 10000;

  VantelInputManager();
  ~VantelInputManager() override;
  VantelInputManager(const VantelInputManager&) = delete;
  VantelInputManager& operator=(const VantelInputManager&) = delete;

  static VantelInputManager& GlobalManager() { return *sGlobalManager; }
  static VantelInputManager* sGlobalManager;

  static InputDevice::Enum sLastUsedInputDevice;
  static VTextureObject* sLastUsedInputTexture;

  // Maps every trigger to its device controls (a repeated call fills the
  // same slots again), loads both icon sheets, shows the pad icons.
  void initInputMaps();

  void setLocalState(int localState) override { m_inputMode = localState; }
  int getInputMode() const { return m_inputMode; }

  // Block number of a PlayerNumber::Enum (0..4): player 1 -> 0, player 2 ->
  // 1, everything else -> 2 (the combined block).
  int playerToBlock[5] = {0, 1, 2, 2, 2};
  PlayerInputState blocks[3];
  // The block of a player number; values outside 0..4 give the combined block.
  PlayerInputState& getInputState(int playerNumber) {
    return blocks[playerNumber >= 0 && playerNumber < 5 ? playerToBlock[playerNumber] : 2];
  }
  const PlayerInputState& getInputState(int playerNumber) const {
    return blocks[playerNumber >= 0 && playerNumber < 5 ? playerToBlock[playerNumber] : 2];
  }

  // Set by the main program while a text entry has the keyboard: the update
  // then does nothing.
  bool inputBlocked = false;
  // Mouse clicks on the GUI do not register while either is set (the rest of
  // the input goes on): the network overlay's block over the screens below
  // it, and the on-screen keyboard of the pad while it is up.
  bool mouseClickBlocked = false;
  bool onScreenTextInput = false;
  // Whether the GUI's mouse hit tests report no click now.
  bool isGuiMouseBlocked() const { return inputBlocked || mouseClickBlocked || onScreenTextInput; }

  // Once per frame on Vantel::VantelCallback1.
  void update();
  // Once per frame on Vantel::VantelCallback2 with the menu timer's frame
  // time: shows the cursor while the mouse is used, lets it fade after
  // CursorIdleTime seconds without, and puts it at the mouse position.
  void updateCursor(float dt);
  float cursorIdleTimer = CursorIdleTime;
  // The cursor image; null when the GUI toolkit is not running.
  VantelImage<VantelGUIObjectOffsetPolicy>* getCursor() const;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  float getEdgeGate(int trigger) const { return m_edgeGate[trigger]; }

private:
  struct Devices;
  void updateDrivingValues(const Devices& d);
  void updateNavigationValues(const Devices& d);
  void updateCombinedBlock();
  void updateEdgeGates();
  void updateLastUsedDevice();
  void createCursor();

  std::unique_ptr<VInputMap> m_pad0Map;
  std::unique_ptr<VInputMap> m_pad1Map;
  std::unique_ptr<VInputMap> m_keyboardMap;
  VSmartPtr<VTextureObject> m_keyboardIcons;
  VSmartPtr<VTextureObject> m_padIcons;
  int m_inputMode = 0;
  float m_edgeGate[TriggerCount] = {};
  float m_previousMouse[3] = {}; // left, middle, right
  VSmartPtr<VantelImage<VantelGUIObjectOffsetPolicy>> m_cursor;
  std::unique_ptr<VantelGUIOffsetBlender> m_cursorBlender;
  VSmartPtr<VantelGUIOffsetWithStates> m_cursorStates;
};
