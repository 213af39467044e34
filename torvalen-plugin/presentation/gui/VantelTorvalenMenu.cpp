/*
 * The slider and the menu both run each frame from Vantel::VantelCallback3. The slider rescales
 * its authored area to screen pixels, moves its knob by drag or wheel, and publishes a percentage
 * per axis plus a changed flag. The menu reads the Y percentage to pick which run of rows fills
 * the slot positions recorded from its first rows, and does hover and click picking over
 * visibleRows. When the embedded menu's key navigation is blocked at an end, its onMoveUpBlocked
 * or onMoveDownBlocked event becomes a slider move, so keys, wheel and drag all scroll through the
 * one knob position.
 */
#include "presentation/gui/VantelTorvalenMenu.h"

#include <algorithm>

#include "engine/input/VMousePC.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

namespace {
// Left-button state of both players' combined input as a float; 0 when no global input manager
// exists, so track clicks and click selection then do nothing.
float combinedLeftClick() {
  if (!VantelInputManager::sGlobalManager)
    return 0.0f;
  return VantelInputManager::sGlobalManager->getInputState(PlayerNumber::Both).leftMousePressed;
}
// True only when a manager exists and reports the GUI mouse blocked; without a manager hover
// picking is allowed.
bool managerInputBlocked() {
  return VantelInputManager::sGlobalManager && VantelInputManager::sGlobalManager->isGuiMouseBlocked();
}
} // namespace

// --- VantelSlider ---

VantelSlider::VantelSlider() = default;

VantelSlider::~VantelSlider() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelSlider::init(float x, float y, float wheel) {
  // Registration happens here rather than in the constructor, so a slider never updates before
  // init; the destructor deregisters either way.
  Vantel::VantelCallback3.RegisterCallback(this);
  knob.loadTexture("textures/gui/elements/scrollbar_progress.dds");
  track.loadTexture("textures/gui/elements/selection_scrollbar.dds");
  upArrow.loadTexture("textures/gui/icon_buttons_keyboard.dds");
  downArrow.loadTexture("textures/gui/icon_buttons_keyboard.dds");
  const float arrows[2][4] = {{128, 192, 320, 384}, {192, 256, 320, 384}};
  for (int i = 0; i < 4; ++i) {
    upArrow.uvRect[i] = arrows[0][i];
    downArrow.uvRect[i] = arrows[1][i];
  }
  for (auto* image : {&knob, &track, &upArrow, &downArrow}) {
    image->setLayerNumber(50);
    image->fadeTime = 0.0f;
    image->fadeIn();
    image->scaleWithResolution = true;
    image->scaleToScreen = true;
    image->scaleToResolution();
  }
  for (auto* image : {&track, &knob}) {
    image->setRelativeXPos(ScreenEdge::Absolute, x);
    image->setRelativeYPos(ScreenEdge::Top, y);
  }
  upArrow.setRelativeXPos(ScreenEdge::Absolute, x + 10);
  upArrow.setRelativeYPos(ScreenEdge::Top, y + 10);
  downArrow.setRelativeXPos(ScreenEdge::Absolute, x + 10);
  downArrow.setRelativeYPos(ScreenEdge::Top, y + 445);
  // The knob's area in layout units: the track's width, from 68 below its top to 72 above its
  // bottom. Example: x 100, y 50 and a 40 x 500 track give (100, 118) to (140, 478).
  authoredConstraint.Set(x, y + 68, x + track.referenceWidth, y + track.referenceHeight - 72);
  // The same area in screen pixels, with the vertical offset added after scaling; update repeats
  // this every frame.
  constraint.Set(authoredConstraint.m_vMin.x * VantelScreenManager::sXResolutionFactor,
                 authoredConstraint.m_vMin.y * VantelScreenManager::sYResolutionFactor + VantelScreenManager::sYOffset,
                 authoredConstraint.m_vMax.x * VantelScreenManager::sXResolutionFactor,
                 authoredConstraint.m_vMax.y * VantelScreenManager::sYResolutionFactor + VantelScreenManager::sYOffset);
  percentageX = percentageY = 0.0f;
  wheelStep = wheel;
  // Snapshot so the first update sees no wheel movement and does not jump the knob.
  m_lastWheel = Vision::Mouse.GetWheelPosition();
  initialized = true;
}

void VantelSlider::clampKnob() {
  const float w = knob.getSizeX(), h = knob.getSizeY();
  // Keeps the whole knob inside the area; the outer max runs last, so in an area smaller than the
  // knob it sits at the minimum.
  knob.x = std::max(constraint.m_vMin.x, std::min(knob.x, constraint.m_vMax.x - w));
  knob.y = std::max(constraint.m_vMin.y, std::min(knob.y, constraint.m_vMax.y - h));
  knob.xEdge = knob.yEdge = ScreenEdge::Unanchored;
}

void VantelSlider::moveKnobToCursor() {
  knob.x = Vision::Mouse.GetX() - knob.getSizeX() / 2;
  knob.y = Vision::Mouse.GetY() - knob.getSizeY() / 2;
  clampKnob();
}

void VantelSlider::setSliderPosY(float p) {
  p = std::max(0.0f, std::min(p, 1.0f));
  knob.yEdge = ScreenEdge::Unanchored;
  // Maps p to the knob's top between the area's top and its bottom minus the knob height. Example:
  // area 100..500, knob 40 high, p 0.5 gives 100 + 0.5 x 360 = 280.
  knob.y = constraint.m_vMin.y + p * (constraint.GetSizeY() - knob.getSizeY());
  // percentageY is not updated here, only by the next update, which also sees the move because
  // lastKnobY still holds the old position.
  changed = true;
}

void VantelSlider::setBlocked(bool b) {
  blocked = b;
  // Blocking sends the knob to the top and fades it; unblocking elsewhere only clears the flag,
  // leaving position and fade as they are.
  if (b) {
    setSliderPosY(0.0f);
    knob.fadeTo(0.5f);
  }
}

void VantelSlider::show() {
  for (auto* image : {&knob, &track, &upArrow, &downArrow})
    image->fadeIn();
}

void VantelSlider::hide() {
  for (auto* image : {&knob, &track, &upArrow, &downArrow})
    image->fadeOut();
}

void VantelSlider::setConstraint(float left, float top, float right, float bottom) {
  constraint.Set(left, top, right, bottom);
  moveKnobToCursor();
}

void VantelSlider::update() {
  constraint.Set(authoredConstraint.m_vMin.x * VantelScreenManager::sXResolutionFactor,
                 authoredConstraint.m_vMin.y * VantelScreenManager::sYResolutionFactor + VantelScreenManager::sYOffset,
                 authoredConstraint.m_vMax.x * VantelScreenManager::sXResolutionFactor,
                 authoredConstraint.m_vMax.y * VantelScreenManager::sYResolutionFactor + VantelScreenManager::sYOffset);
  const float mx = Vision::Mouse.GetX(), my = Vision::Mouse.GetY();
  const int wheel = Vision::Mouse.GetWheelPosition();
  if (!blocked) {
    // A press on the knob starts a drag and a release ends it; while held, the drag continues even
    // when the cursor leaves the knob.
    if (Vision::Mouse.IsLeftButtonPressed()) {
      const float kx = knob.x, ky = knob.y;
      if (mx >= kx && mx <= kx + knob.getSizeX() && my >= ky && my <= ky + knob.getSizeY())
        dragging = true;
    } else {
      dragging = false;
    }
    // A combined click anywhere inside the area also starts a drag, so clicking the track jumps
    // the knob to the cursor.
    if (combinedLeftClick() != 0.0f && constraint.IsInside(mx, my))
      dragging = true;
    if (wheel != m_lastWheel) {
      knob.yEdge = ScreenEdge::Unanchored;
      // Each notch moves the knob wheelStep screen pixels, upwards for a positive delta. Example:
      // +2 with step 5 moves it 10 pixels up before the clamp.
      knob.y -= float(wheel - m_lastWheel) * wheelStep;
      knob.y = std::max(constraint.m_vMin.y, std::min(knob.y, constraint.m_vMax.y - knob.getSizeY()));
    }
    if (dragging)
      moveKnobToCursor();
  }
  // Taken even while blocked, so wheel turns during a block do not jump the knob once unblocked.
  m_lastWheel = wheel;
  // Fraction of the travel from lo to hi, clamped to [0, 1]; a zero travel reports 1. Example: y
  // 280 in 100..460 gives 0.5.
  auto percentage = [](float pos, float lo, float hi) {
    const float range = hi - lo;
    if (range == 0.0f)
      return 1.0f;
    const float p = (pos - lo) / range;
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
  };
  percentageX = percentage(knob.x, constraint.m_vMin.x, constraint.m_vMax.x - knob.getSizeX());
  percentageY = percentage(knob.y, constraint.m_vMin.y, constraint.m_vMax.y - knob.getSizeY());
  changed = knob.x != lastKnobX || knob.y != lastKnobY;
  lastKnobX = knob.x;
  lastKnobY = knob.y;
}

void VantelSlider::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update();
}

// --- VantelTorvalenMenu ---

VantelTorvalenMenu::VantelTorvalenMenu() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelTorvalenMenu::~VantelTorvalenMenu() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  // init registered for both blocked-move events, so they are dropped here with the frame
  // callback.
  menu.onMoveUpBlocked.DeregisterCallback(this);
  menu.onMoveDownBlocked.DeregisterCallback(this);
}

void VantelTorvalenMenu::init(const char* backgroundTexture, float y, ScreenEdge::Enum edge, float x) {
  // A null or empty name skips loading, but the background is still placed and given its default
  // state.
  if (backgroundTexture && *backgroundTexture) {
    background.loadTexture(backgroundTexture);
    background.setLayerNumber(500);
    background.scaleWithResolution = true;
    background.scaleToScreen = true;
    background.scaleToResolution();
  }
  background.setRelativeXEdge(ScreenEdge::Center);
  background.setRelativeYEdge(edge);
  // Left edge that centres the background on x.
  m_backgroundX = x - background.referenceWidth / 2;
  background.setDefaultState(m_backgroundX, y, 1.0f, 0.0f, Vantel::MenuBlendTime, 0);
  nextRowY = y + 25;
  rowX = x;
  topY = y;
  yEdge = edge;
  focusSlot = 0;
  // The embedded menu raises these when key navigation cannot move further; OnHandleCallback turns
  // them into scrolls.
  menu.onMoveUpBlocked.RegisterCallback(this);
  menu.onMoveDownBlocked.RegisterCallback(this);
}

void VantelTorvalenMenu::addMenuVisibleGlobalState(const VantelGlobalStates& states) {
  menu.addMenuVisibleGlobalStateSlot(states);
  background.addState(states, m_backgroundX, topY, 1.0f, 1.0f, 0.5f, 1, 0);
}

void VantelTorvalenMenu::addMenuInVisibleGlobalState(const VantelGlobalStates& states) {
  menu.addMenuInVisibleGlobalStateSlot(states);
  background.addState(states, m_backgroundX, topY, 1.0f, 0.0f, 0.5f, 1, 0);
}

unsigned VantelTorvalenMenu::addMenuEntry(VantelLocalizedStrings::Enum id, float extraSpacing,
                                          const char* dynamicText, float xOffset, float textOffsetY,
                                          VantelFont::Enum font, const VString& highlightTexture) {
  VSmartPtr<Row> row = new Row();
  row->switchSound = "audio/SFX/menu/menu_switch";
  row->selectSound = "audio/SFX/menu/menu_select";
  row->initText(font, id, 550, dynamicText);
  // The row's text in the middle of its 72-pixel highlight bar: with the
  // game's font the line's top goes 1 above the bar's top (the drawn pause,
  // Game Over and main menus at 1280 x 720 and 1920 x 1080; with 10 below it
  // the capitals sat on the bar's lower line).
  row->setTextOffset(0.0f, textOffsetY - 1.0f);
  row->label.setAlignment(TextAlignment::Center);
  row->dynamicLabel.setAlignment(TextAlignment::Center);
  row->setScreenRelativePos(rowX + xOffset, nextRowY + extraSpacing, ScreenEdge::Center, yEdge);
  row->initHighlightBackgroundImage(
      highlightTexture.IsEmpty() ? "textures/gui/elements/selection_mainmenu.dds" : highlightTexture.AsChar(), 548);
  // Rows stack 70 apart plus their extra spacing. Example: init at y 100 puts the first row at 125
  // and the second at 195.
  nextRowY += extraSpacing + 70.0f;
  menu.addEntry(row, 0, 0);
  rows.push_back(row);
  // With a slider only the first visibleCount rows record slots, and the knob returns to the top
  // with changed set, so the next frame rebuilds the window; without one every row is visible in
  // place.
  if (hasSlider) {
    if (slotPositions.size() < visibleCount)
      slotPositions.emplace_back(row->getPositionX(), row->getPositionY());
    refreshSliderSize();
    slider.setSliderPosY(0.0f);
  } else {
    visibleRows.push_back(row);
  }
  return unsigned(rows.size() - 1);
}

void VantelTorvalenMenu::setStringID(unsigned index, VantelLocalizedStrings::Enum id) {
  rows[index]->setStringID(id);
  // A row shows either a localised string or a dynamic text: setting one clears the other.
  rows[index]->setDynamicText("");
}

void VantelTorvalenMenu::setDynamicText(unsigned index, const char* text) {
  rows[index]->setDynamicText(text);
  rows[index]->setStringID(VantelLocalizedStrings::ERR_StringID);
}

void VantelTorvalenMenu::setAdditionalYOffset(unsigned index, float offset) {
  Row& row = *rows[index];
  // The position comes from nextRowY, not the row's own, with offset added to both x and y;
  // nextRowY then advances by offset plus 70.
  row.setScreenRelativePos(rowX + offset, nextRowY + offset, ScreenEdge::Center, yEdge);
  nextRowY += offset + 70.0f;
}

void VantelTorvalenMenu::clearEntries() {
  // slotPositions, focusSlot and the slider are kept, so refilled rows reuse the recorded slots
  // and none are added once visibleCount is reached.
  menu.clearEntries();
  nextRowY = topY + 25.0f;
  visibleRows.clear();
  rows.clear();
}

void VantelTorvalenMenu::initSlider(float x, float y, unsigned count) {
  // Must precede addMenuEntry: rows added while hasSlider is false go straight to visibleRows and
  // record no slot.
  slider.init(x, y, 5.0f);
  visibleCount = count;
  hasSlider = true;
}

void VantelTorvalenMenu::updateVisibleEntries() {
  const int n = int(rows.size());
  const float p = slider.getPercentageY();
  // First shown row is n x p - 1, clamped to [0, n - visibleCount] and truncated. Example: 10
  // rows, 4 shown: p 0 gives 0, p 0.5 gives 4, p 1 gives 9 clamped to 6. With fewer rows than
  // visibleCount it is 0.
  float firstF = float(n) * p - 1.0f;
  firstF = std::min(firstF, float(n - int(visibleCount)));
  firstF = std::max(firstF, 0.0f);
  const int first = int(firstF);
  visibleRows.clear();
  const int focus = focusSlot == int(visibleCount) - 1 ? int(visibleCount) - 1 : (focusSlot == 0 ? 0 : focusSlot);
  for (int i = 0; i < n; ++i) {
    Row& row = *rows[std::size_t(i)];
    if (i < first || i >= first + int(visibleCount)) {
      row.hide();
      row.setEnabledNoHighlightChange(false);
      // Rows outside the window are also parked far off screen.
      row.setPositionX(10000.0f);
      row.setPositionY(10000.0f);
      row.setAdditionalInfoVisible(false);
      row.setAdditionalInfoOffsetY();
      continue;
    }
    row.unHighlight();
    row.setEnabledNoHighlightChange(true);
    const std::size_t slot = std::size_t(i - first);
    if (slot < slotPositions.size()) {
      row.setPositionX(slotPositions[slot].first);
      row.setPositionY(slotPositions[slot].second);
    }
    row.setAdditionalInfoOffsetY();
    // Only the row in the focus slot is highlighted and made the menu's selection; a blocked row
    // there leaves the window with no highlight.
    if (int(slot) == focus && !row.isBlocked()) {
      row.highlight();
      row.setAdditionalInfoVisible(true);
      menu.setSelectedEntry(&row);
    }
    visibleRows.push_back(rows[std::size_t(i)]);
  }
}

void VantelTorvalenMenu::requestMenuUpdate() {
  if (VantelStateMachine::sGlobalManager)
    menu.onGlobalStatesChanged(VantelStateMachine::sGlobalManager->getCurrentStates());
}

void VantelTorvalenMenu::blockInput() {
  menu.blockInput();
  slider.setBlocked(true);
}

void VantelTorvalenMenu::unBlockInput() {
  menu.unBlockInput();
  // Clears the flag directly, not through setBlocked, so the knob keeps the top position and fade
  // blockInput gave it.
  slider.blocked = false;
}

void VantelTorvalenMenu::scrollByKey(bool down) {
  if (!slider.isInitialized() || rows.empty())
    return;
  // The newly revealed row lands in the bottom slot when scrolling down and the top slot when
  // scrolling up.
  focusSlot = down ? int(visibleCount) - 1 : 0;
  const int target = menu.getCurrentYIndex() + (down ? 1 : -1);
  const int n = int(rows.size());
  if (target < 0) {
    slider.setSliderPosY(0.0f);
    return;
  }
  if (target >= n) {
    slider.setSliderPosY(1.0f);
    return;
  }
  if (rows[std::size_t(target)]->isBlocked())
    return;
  // One row is 1/n of the travel, multiplied at either end to get past the clamps in
  // updateVisibleEntries; p is last frame's percentage. Example: 10 rows, 4 shown: down from p 0
  // gives 0.25, first row 1; up from p 1 gives 0.6, first row 5 instead of 6.
  float step = 1.0f / float(n) * (down ? 1.0f : -1.0f);
  const float p = slider.getPercentageY();
  if (p == 0.0f)
    step *= 2.5f;
  else if (p == 1.0f)
    step *= float(visibleCount);
  slider.setSliderPosY(p + step);
}

void VantelTorvalenMenu::update() {
  if (!active)
    return;
  // The window follows the slider in the frame after it moved, whatever the
  // menu's repeat delay: a key scroll sets that delay in the same frame.
  if (slider.isInitialized() && slider.hasChanged())
    updateVisibleEntries();
  // While the key-repeat timer runs or menu input is blocked, mouse picking waits.
  if (menu.repeatTimer > 0.0f || menu.isInputBlocked())
    return;
  if (Vision::Mouse.HasChanged() && !managerInputBlocked()) {
    const float mx = Vision::Mouse.GetX(), my = Vision::Mouse.GetY();
    for (std::size_t i = 0; i < visibleRows.size(); ++i) {
      Row& row = *visibleRows[i];
      const float left = row.getImagePosX(), top = row.getImagePosY();
      // Hit area is the highlight image's full width and upper 80%. Example: top 200, height 72
      // accepts y 200 to 257.6.
      const bool inside = mx >= left && mx <= left + row.getImageSizeX() && my >= top &&
                          my <= top + 0.8f * row.getImageSizeY();
      if (!inside || !row.active || !row.isEnabled() || row.isBlocked())
        continue;
      // Holds a reference for the rest of this step, so the row stays alive if select()'s actions
      // clear rows and visibleRows.
      VSmartPtr<Row> keep = visibleRows[i];
      // A click selects only the row that is already the menu's selection, usually from an earlier
      // hover.
      if (combinedLeftClick() != 0.0f && menu.getSelectedEntry() == &row)
        row.select();
      menu.setSelectedEntry(&row);
      row.highlight();
      // Index into visibleRows, which with a slider is the slot index; the first hit wins.
      focusSlot = int(i);
      break;
    }
  }
}

void VantelTorvalenMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3)
    update();
  else if (data->m_pSender == &menu.onMoveDownBlocked)
    scrollByKey(true);
  else if (data->m_pSender == &menu.onMoveUpBlocked)
    scrollByKey(false);
}
