/*
 * Builds a button's plate, input icon and label from per-type tables, then moves them between
 * placement records. init takes the plate texture and the label and icon x offsets from kPlates,
 * and it takes the icon's cell from iconCell. addState appends records and binds each to a global
 * state mask. goToState starts a blend from the current record to the target and registers the
 * button on VantelCallback2. Each frame the callback runs updatePlacement and, while the target
 * record is active, looks for a press from input or mouse. An inactive target unregisters the
 * button once its blend ends, so a hidden button stops being updated.
 */
#include "screens/TorvalenGUIButton.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

namespace {

struct PlateInfo {
  const char* texture;
  float labelX;
  float iconX;
};

const PlateInfo kPlates[ButtonPlateType::Count] = {
    {"textures/gui/menu_plate_singlebutton_short.dds", 157.0f, 265.0f},
    {"textures/gui/menu_plate_singlebutton_medium.dds", 160.0f, 330.0f},
    {"textures/gui/menu_plate_singlebutton_large.dds", 210.0f, 430.0f},
    {"textures/gui/menu_plate_singlebutton_short_left.dds", 222.0f, 50.0f},
    {"textures/gui/menu_plate_singlebutton_medium_left.dds", 245.0f, 30.0f},
    {"textures/gui/menu_plate_singlebutton_large_left.dds", 305.0f, 30.0f},
    {"textures/gui/elements/button_single.dds", 250.0f, 20.0f},
    {"plainwhite.dds", 0.0f, 0.0f},
};

const PlateInfo& plateInfo(ButtonPlateType::Enum type) {
  // An out-of-range type falls back to entry 0, the short plate, so a lookup never reads past the
  // table.
  return kPlates[type >= 0 && type < ButtonPlateType::Count ? type : 0];
}

// Icon cells are 64 units square. For example, column 3, row 1 spans u 192 to 256 and v 64 to 128.
constexpr float kIconCell = 64.0f;
// The icon sheets are 512 x 512 until a sheet says otherwise.
constexpr float kIconSheet = 512.0f;

// Clamps to 0..1, then truncates; 0.5 gives 127 and 1.0 gives 255.
unsigned char alphaByte(float a) {
  a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  return static_cast<unsigned char>(a * 255.0f);
}

template <class T> void place(T& object, float x, float y, unsigned char alpha) {
  object.x = x;
  object.y = y;
  object.color.a = alpha;
  object.changed = true;
}

} // namespace

TorvalenGUIButton::TorvalenGUIButton(int layerNumber)
    : plate(layerNumber), icon(layerNumber + 1), label(layerNumber + 1), layer(layerNumber) {
  blender.setTo(1.0f);
  // Nothing shows before the first placement.
  plate.color.a = icon.color.a = label.color.a = 0;
  label.setAlignment(TextAlignment::Left);
}

TorvalenGUIButton::~TorvalenGUIButton() {
  // Unregisters before the objects go away, so no frame callback reaches a destroyed button.
  // Clearing the list releases the smart pointers.
  Vantel::VantelCallback2.DeregisterCallback(this);
  actions.clear();
}

const char* TorvalenGUIButton::plateTexture(ButtonPlateType::Enum type) {
  return plateInfo(type).texture;
}

float TorvalenGUIButton::labelOffsetFor(ButtonPlateType::Enum type) {
  return plateInfo(type).labelX;
}

float TorvalenGUIButton::iconOffsetFor(ButtonPlateType::Enum type) {
  return plateInfo(type).iconX;
}

void TorvalenGUIButton::iconCell(int index, int& column, int& row) {
  struct Cell {
    int index, column, row;
  };
  // The search is linear and the first match wins; an index missing from the table gets cell (0,
  // 0). Several indices share a cell: 19 and 22 both give (0, 1), and 18 and 24 both give (2, 0).
  static const Cell cells[] = {{0, 3, 1},  {10, 0, 5}, {11, 1, 5}, {13, 1, 0}, {16, 1, 3}, {18, 2, 0},
                               {19, 0, 1}, {20, 3, 0}, {21, 1, 1}, {22, 0, 1}, {24, 2, 0}, {28, 1, 0}};
  column = row = 0;
  for (const Cell& c : cells)
    if (c.index == index) {
      column = c.column;
      row = c.row;
      return;
    }
}

void TorvalenGUIButton::init(ButtonPlateType::Enum type, int index, VantelLocalizedStrings::Enum labelID,
                             ScreenEdge::Enum x, ScreenEdge::Enum y) {
  if (type < 0 || type >= ButtonPlateType::Count) {
    Vision::Error.Warning("TorvalenGUIButton: unknown plate type %i, using the short plate", int(type));
    type = ButtonPlateType::Short;
  }
  plateType = type;
  plate.scaleToScreen = scaled;
  plate.loadTexture(plateTexture(type));
  // The invisible plate is drawn with alpha 0 in updatePlacement. It keeps a 64 by 64 size only as
  // the rectangle that answers the mouse.
  if (type == ButtonPlateType::Invisible) {
    plate.referenceWidth = plate.referenceHeight = 64.0f;
    plate.setSize(64.0f, 64.0f);
  }
  plate.scaleToResolution();
  labelOffsetX = labelOffsetFor(type);
  iconOffsetX = iconOffsetFor(type);

  int column = 0, row = 0;
  iconCell(index, column, row);
  // The icon image takes the whole sheet's size while uvRect picks one cell of it. Without a
  // last-used input texture the sheet is taken as 512 square.
  const float sheetW = VantelInputManager::sLastUsedInputTexture
                           ? float(VantelInputManager::sLastUsedInputTexture->GetTextureWidth())
                           : kIconSheet;
  const float sheetH = VantelInputManager::sLastUsedInputTexture
                           ? float(VantelInputManager::sLastUsedInputTexture->GetTextureHeight())
                           : kIconSheet;
  icon.width = icon.referenceWidth = sheetW;
  icon.height = icon.referenceHeight = sheetH;
  icon.uvRect[0] = float(column) * kIconCell;
  icon.uvRect[1] = float(column) * kIconCell + kIconCell;
  icon.uvRect[2] = float(row) * kIconCell;
  icon.uvRect[3] = float(row) * kIconCell + kIconCell;
  icon.scaleToScreen = scaled;
  icon.scaleToResolution();

  label.setFont(scaled ? VantelFont::Small : VantelFont::Font42);
  // This centred alignment replaces the constructor's left alignment. labelRoom assumes the label
  // is centred on labelOffsetX.
  label.setAlignment(TextAlignment::Center);
  label.setStringID(labelID);
  label.updateLayout();

  inputIndex = index;
  xEdge = x;
  yEdge = y;
  // The plate sits one layer below the button's layer, while the icon and label were created one
  // above it, so the text draws over the plate.
  plate.setLayerNumber(layer - 1);
  // Until this is set, presses are ignored and a disabled button is not dimmed.
  initialised = 1;
}

int TorvalenGUIButton::addState(const VantelGlobalStates& mask, float x, float y, float alpha,
                                float blendTime, bool active) {
  ButtonState record;
  record.x = x;
  record.y = y;
  record.alpha = alpha;
  record.blendTime = blendTime;
  record.cubic = 0;
  record.active = active ? 1 : 0;
  return addState(mask, record);
}

int TorvalenGUIButton::addState(const VantelGlobalStates& mask, const ButtonState& record) {
  states.push_back(record);
  const int n = int(states.size()) - 1;
  // The new record's index in states is its local state number.
  addStateSlot(mask, n, 0);
  return n;
}

void TorvalenGUIButton::addAction(VantelActionBase* action) {
  if (action)
    actions.emplace_back(action);
}

void TorvalenGUIButton::clearActions() {
  actions.clear();
}

void TorvalenGUIButton::setLocalState(int n) {
  if (!locked)
    goToState(n);
}

void TorvalenGUIButton::goToState(int n) {
  if (n == currentState)
    return;
  if (!validIndex(n)) {
    Vision::Error.Warning("TorvalenGUIButton: state %i does not exist (the button has %i)", n,
                          int(states.size()));
    return;
  }
  targetIndex = n;
  // On the first placement there is no valid current record, so the blend runs from the target to
  // itself and the button appears in place. updatePlacement(0) below writes the start of the blend
  // at once.
  fromIndex = validIndex(currentState) ? currentState : n;
  blender.setToZero();
  blender.setTime(states[std::size_t(n)].blendTime);
  blender.blendToOne();
  Vantel::VantelCallback2.RegisterCallback(this);
  currentState = n;
  updatePlacement(0.0f);
}

void TorvalenGUIButton::forceState(int n) {
  if (n != currentState)
    goToState(n);
  // locked is set after the state change, so setLocalState ignores the state machine from then on.
  locked = 1;
}

void TorvalenGUIButton::updatePlacement(float dt) {
  if (!validIndex(targetIndex) || !validIndex(fromIndex))
    return;
  blender.update(dt);
  const ButtonState& from = states[std::size_t(fromIndex)];
  const ButtonState& to = states[std::size_t(targetIndex)];
  const float f = to.cubic ? blender.getFactorCubic(1.0f, 0.0f) : blender.getFactor();

  // The base offsets are added to the start value only, so they stay in the result: from.x 100,
  // to.x 300, baseOffsetX 10 and f 0.5 give 210, and f 1 gives 310.
  const float x = ScreenEdge::anchorX(xEdge, (from.x + baseOffsetX) + f * (to.x - from.x), scaled);
  const float y = ScreenEdge::anchorY(yEdge, (from.y + baseOffsetY) + f * (to.y - from.y), scaled);
  float alpha = from.alpha + baseOffsetAlpha + f * (to.alpha - from.alpha);
  alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  // A disabled button is dimmed, but it still fades with its screen: it
  // must not show over other screens while its placement is hidden.
  if (initialised && !enabled)
    alpha *= DisabledOpacity;
  const unsigned char a = alphaByte(alpha);

  // Only scaled buttons apply the resolution factors, and the icon and label offsets are scaled by
  // the same factors as the position.
  const float sx = scaled ? VantelScreenManager::sXResolutionFactor : 1.0f;
  const float sy = scaled ? VantelScreenManager::sYResolutionFactor : 1.0f;
  place(plate, x, y, plateType == ButtonPlateType::Invisible ? 0 : a);
  place(icon, x + sx * iconOffsetX, y + sy * iconOffsetY, a);
  place(label, x + sx * labelOffsetX, y + sy * labelOffsetY, a);
  fitLabel(sx);
  if (VantelInputManager::sLastUsedInputTexture) {
    // The icon keeps its cell on a sheet of another size.
    VTextureObject* sheet = VantelInputManager::sLastUsedInputTexture;
    const float w = float(sheet->GetTextureWidth()) * (scaled ? sx : 1.0f);
    const float h = float(sheet->GetTextureHeight()) * (scaled ? sy : 1.0f);
    if (w > 0.0f && h > 0.0f && (w != icon.width || h != icon.height))
      icon.setSize(w, h);
  }
}

float TorvalenGUIButton::labelRoom() const {
  const float width = plate.referenceWidth;
  if (plateType == ButtonPlateType::Invisible || width <= 0.0f)
    return 0.0f;
  // Between the plate's rim (and its accent stripe) and the icon's cell.
  float left = LabelMargin, right = width - LabelMargin;
  // With the short plate (label 157, icon 265) the icon lies to the right, so right becomes 253.
  // If the plate is at least 265 wide, room = 2 x min(157 - 12, 253 - 157) = 192. Left plates put
  // the icon first: 50 + 64 + 12 moves left to 126.
  if (iconOffsetX + kIconCell <= labelOffsetX)
    left = std::max(left, iconOffsetX + kIconCell + LabelMargin);
  else if (iconOffsetX >= labelOffsetX)
    right = std::min(right, iconOffsetX - LabelMargin);
  return std::max(0.0f, 2.0f * std::min(labelOffsetX - left, right - labelOffsetX));
}

void TorvalenGUIButton::fitLabel(float screenFactor) {
  const float room = labelRoom() * screenFactor;
  const float width = label.getLineWidth(0);
  // The label is only ever shrunk. A room of 0 (the invisible plate) means no limit. For example,
  // a room of 192 and a line of 240 give a scale of 0.8.
  const float scale = room > 0.0f && width > room ? room / width : 1.0f;
  if (label.scale != scale)
    label.setScale(scale);
}

bool TorvalenGUIButton::isListening() const {
  return Vantel::VantelCallback2.IsRegistered(this);
}

bool TorvalenGUIButton::isPressable() const {
  // Requires a valid target that is the current state, an active target record, and a button that
  // is initialised and enabled.
  return validIndex(targetIndex) && currentState == targetIndex && states[std::size_t(targetIndex)].active &&
         initialised && enabled;
}

void TorvalenGUIButton::press() {
  if (selectSound && VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(SelectSound, 1.0f, nullptr);
  // An action may change the list (a screen replacing the answers of a
  // question): run the actions of the moment of the press.
  const std::vector<VSmartPtr<VantelActionBase>> running = actions;
  for (const VSmartPtr<VantelActionBase>& action : running)
    action->executeAction();
}

void TorvalenGUIButton::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    onFrame();
}

void TorvalenGUIButton::onFrame() {
  updatePlacement(menuTimeDifference());
  if (!validIndex(targetIndex))
    return;
  const ButtonState& target = states[std::size_t(targetIndex)];
  if (target.active) {
    bool pressed = false;
    if (VantelInputManager::sGlobalManager) {
      const float v = VantelInputManager::sGlobalManager->getInputState(player).getValue(inputIndex);
      // Only the change from not held to held counts as a press, so holding the input fires once.
      // inputHeldLastUpdate keeps the previous frame's value.
      const int held = v > PressThreshold ? 1 : 0;
      pressed = held && !inputHeldLastUpdate;
      inputHeldLastUpdate = held;
    }
    if (!pressed)
      pressed = VantelHelper::hasMouseClickedRectangle(plate.y, plate.x, plate.y + plate.getSizeY(),
                                                       plate.x + plate.getSizeX());
    if (pressed && initialised && enabled)
      press();
  } else if (blender.isFinishedBlending()) {
    Vantel::VantelCallback2.DeregisterCallback(this);
  }
}
