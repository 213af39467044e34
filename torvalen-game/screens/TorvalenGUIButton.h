#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "framework/VantelLocalizedStrings.h"
#include "framework/VantelStateHolder.h"
#include "players/PlayerNumber.h"
#include "presentation/gui/ScreenEdge.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectFixedPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelInputImage.h"
#include "presentation/gui/VantelText.h"
#include "screens/ButtonState.h"

// The front end's on-screen button: a textured plate, a localised label and
// the icon of the input that presses it. Each local state is a placement
// record; on a state change the button blends from the old record to the
// new one on the menu clock. While its record is active it watches one value
// of its player's input block and the left mouse button; a press plays the
// select sound and runs the button's actions in the order they were added.
class TorvalenGUIButton : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  static constexpr const char* SelectSound = "audio/SFX/menu/menu_select";
  // An input value above this holds the button.
  static constexpr float PressThreshold = 0.7f;
  // Opacity of a disabled button relative to its placement's opacity.
  static constexpr float DisabledOpacity = 0.4f;

  using Image = VantelImage<VantelGUIObjectFixedPolicy>;
  using Icon = VantelInputImage<VantelGUIObjectFixedPolicy>;
  using Label = VantelText<VantelGUIObjectFixedPolicy, VantelLocalizedTextProviderPolicy>;

  explicit TorvalenGUIButton(int layer);
  ~TorvalenGUIButton() override;
  TorvalenGUIButton(const TorvalenGUIButton&) = delete;
  TorvalenGUIButton& operator=(const TorvalenGUIButton&) = delete;

  // Once, after the owner set `scaled` and `selectSound`. A label of 0 shows
  // no text.
  void init(ButtonPlateType::Enum type, int inputIndex, VantelLocalizedStrings::Enum label,
            ScreenEdge::Enum xEdge, ScreenEdge::Enum yEdge);
  // Appends a placement (linear blend) selected by `states`; returns its
  // local state number.
  int addState(const VantelGlobalStates& states, float x, float y, float alpha, float blendTime, bool active);
  // The same with a record filled by the owner (for a cubic blend).
  int addState(const VantelGlobalStates& states, const ButtonState& record);
  void addAction(VantelActionBase* action);
  // Releases every action.
  void clearActions();

  // The state machine's call: goToState unless the owner locked the button.
  void setLocalState(int n) override;
  // Blends to record n; a number without a record is refused with a warning.
  void goToState(int n);
  // goToState, then no longer follows the state machine.
  void forceState(int n);
  // Plays the select sound (when wanted) and runs the actions, once.
  void press();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Where the icon cell of an input index lies on the icon sheet.
  static void iconCell(int inputIndex, int& column, int& row);
  // Plate texture and the label and icon x offsets of a plate type.
  static const char* plateTexture(ButtonPlateType::Enum type);
  static float labelOffsetFor(ButtonPlateType::Enum type);
  static float iconOffsetFor(ButtonPlateType::Enum type);

  int getCurrentState() const { return currentState; }
  int getStateCount() const { return int(states.size()); }
  const ButtonState& getState(int n) const { return states[std::size_t(n)]; }
  bool isListening() const;
  bool isPressable() const;
  // The plate's screen rectangle that answers the mouse.
  float plateLeft() const { return plate.x; }
  float plateTop() const { return plate.y; }
  float plateWidth() const { return plate.getSizeX(); }
  float plateHeight() const { return plate.getSizeY(); }
  int getActionCount() const { return int(actions.size()); }
  // The placement of the current blend, written to the three objects.
  void updatePlacement(float dt);
  // The width (plate pixels) a label may take: centred on its place, clear
  // of the icon and of the plate's rim. A wider label is drawn smaller.
  float labelRoom() const;
  static constexpr float LabelMargin = 12.0f;

  float baseOffsetX = 0.0f;
  float baseOffsetY = 0.0f;
  float baseOffsetAlpha = 0.0f;
  float labelOffsetX = 157.0f;
  // With the game's font (line 1.1 x its size, capitals from 0.08 to 0.83 of
  // it below the line's top) this centres a 42-pixel label's capitals in the
  // 72-pixel plates; the font of scaled buttons shrinks with the plate.
  float labelOffsetY = 17.0f;
  float iconOffsetX = 265.0f;
  // The key cell's body (rows 4 to 58 of its 64, shadow to 62) centred on
  // the label's capitals, inside the plate's rim (rows 6 to 66).
  float iconOffsetY = 5.0f;
  int currentState = -1;
  ScreenEdge::Enum xEdge = ScreenEdge::Absolute;
  ScreenEdge::Enum yEdge = ScreenEdge::Top;
  int inputIndex = 12;
  PlayerNumber::Enum player = PlayerNumber::Both;
  int locked = 0;
  int initialised = 0;
  int enabled = 1;
  bool scaled = false;
  bool selectSound = true;
  int inputHeldLastUpdate = 0;
  std::vector<ButtonState> states;
  int fromIndex = 0;
  int targetIndex = 0;
  VantelFactorBlenderOverTime blender;
  std::vector<VSmartPtr<VantelActionBase>> actions;
  Image plate;
  Icon icon;
  Label label;
  ButtonPlateType::Enum plateType = ButtonPlateType::Short;
  int layer = 0;

private:
  void onFrame();
  void fitLabel(float screenFactor);
  bool validIndex(int n) const { return n >= 0 && n < int(states.size()); }
};
