/*
 * Declares the scroll-bar slider and the front-end list menu that owns one. Both handle
 * Vantel::VantelCallback3 frames through OnHandleCallback, and the menu also listens to its
 * embedded VantelMenu's blocked-move events. The menu keeps every row in rows, the rows now shown
 * in visibleRows, and with a slider the positions of its first visibleCount rows as the slots
 * scrolled rows are moved into.
 */
#pragma once
#include <utility>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VRectanglef.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelMenuEntries.h"

// The scroll bar of a long list: a knob moving in a track, dragged with the
// mouse or moved with the wheel; its position is a percentage per axis.
class VantelSlider : public IVisCallbackHandler_cl {
public:
  VantelSlider();
  ~VantelSlider() override;

  // init loads, scales and places all four images; show and hide fade them together.
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> knob{50};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> track{50};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> upArrow{50};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> downArrow{50};
  // Area the knob moves in: screen pixels, and the same in layout units.
  VRectanglef constraint{1e9f, 1e9f, -1e9f, -1e9f};
  // Both rectangles start inverted (min above max) until init sets them.
  VRectanglef authoredConstraint{1e9f, 1e9f, -1e9f, -1e9f};
  bool dragging = false;
  // Screen pixels per wheel notch; init overwrites it.
  float wheelStep = 5.0f;
  // Knob position at the previous update, compared against to set changed.
  float lastKnobX = 0.0f;
  float lastKnobY = 0.0f;
  // 0 at the top or left of the travel, 1 at the other end; computed only in update.
  float percentageX = 0.0f;
  float percentageY = 0.0f;
  // Set only by init; the menu skips slider handling until it is.
  bool initialized = false;
  bool changed = false;
  // While set, update ignores drag and wheel but still recomputes the percentages.
  bool blocked = false;

  void init(float x, float y, float wheel);
  void setSliderPosY(float p);
  void setBlocked(bool b);
  void show();
  void hide();
  void setConstraint(float left, float top, float right, float bottom);
  void setConstraint(const VRectanglef& r) { setConstraint(r.m_vMin.x, r.m_vMin.y, r.m_vMax.x, r.m_vMax.y); }
  VRectanglef getConstraint() const { return constraint; }
  void setSize(float w, float h) { knob.setSize(w, h); }
  float getSizeX() const { return knob.getSizeX(); }
  float getSizeY() const { return knob.getSizeY(); }
  bool hasChanged() const { return changed; }
  bool isInitialized() const { return initialized; }
  float getPercentageX() const { return percentageX; }
  float getPercentageY() const { return percentageY; }
  // Has no effect.
  void refreshSize(unsigned, int) {}
  // Centres the knob on the cursor inside the constraint.
  void moveKnobToCursor();
  void update();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void clampKnob();
  // Wheel position at the previous update.
  int m_lastWheel = 0;
};

// The vertical text menu of the front end: a background, a column of rows
// navigated by an embedded grid menu, mouse hover and click, and for long
// lists a window of visible rows scrolled with a slider.
class VantelTorvalenMenu : public IVisCallbackHandler_cl {
public:
  using Row = VantelMenuItemSoundDecorator<VantelTextAndHighlightImageMenuEntry>;

  VantelTorvalenMenu();
  ~VantelTorvalenMenu() override;

  // Does key navigation and selection over all rows.
  VantelMenu menu;
  VantelSlider slider;
  // Every row in the order added; addMenuEntry returns indices into it, and the index-taking
  // methods need an index below getNumberOfEntries().
  std::vector<VSmartPtr<Row>> rows;
  // Rows now shown, in slot order; mouse picking looks only here.
  std::vector<VSmartPtr<Row>> visibleRows;
  // Positions of the first visibleCount rows, reused as slots for whichever rows the slider brings
  // into view.
  std::vector<std::pair<float, float>> slotPositions;
  VantelImage<VantelGUIObjectStateAnimationPolicy> background{0};
  // Y for the next row added, in the units passed to init.
  float nextRowY = 0.0f;
  float rowX = 0.0f;
  float topY = 0.0f;
  // Vertical anchor edge for the background and every row.
  ScreenEdge::Enum yEdge = ScreenEdge::Top;
  // update does nothing until setActive(true).
  bool active = false;
  // Rows shown at once with a slider; zero without one.
  unsigned visibleCount = 0;
  bool hasSlider = false;
  // Window slot that gets the highlight when the window is rebuilt.
  int focusSlot = 0;

  void init(const char* backgroundTexture, float y, ScreenEdge::Enum edge, float x);
  void addMenuVisibleGlobalState(const VantelGlobalStates& states);
  void addMenuInVisibleGlobalState(const VantelGlobalStates& states);
  unsigned addMenuEntry(VantelLocalizedStrings::Enum id, float extraSpacing, const char* dynamicText,
                        float xOffset, float textOffsetY, VantelFont::Enum font, const VString& highlightTexture);
  void addSelectedAction(unsigned index, VantelActionBase* action) { rows[index]->addSelectedAction(action); }
  void disableMenuEntry(unsigned index) { rows[index]->setEnabled(false); }
  void enableMenuEntry(unsigned index) { rows[index]->setEnabled(true); }
  void setStringID(unsigned index, VantelLocalizedStrings::Enum id);
  void setDynamicText(unsigned index, const char* text);
  void addAdditionalText(unsigned index, const char* text, float x) { rows[index]->addAdditionalText(text, x); }
  void addAdditionalText(unsigned index, VantelLocalizedStrings::Enum id, float x) {
    rows[index]->addAdditionalText(id, x);
  }
  void addAdditionalImage(unsigned index, const char* file, float x) { rows[index]->addAdditionalImage(file, x); }
  void setAdditionalHighlighterOffsetX(unsigned index, float x) { rows[index]->setHighlighterOffsetX(x); }
  void setAdditionalYOffset(unsigned index, float offset);
  void clearEntries();
  void initSlider(float x, float y, unsigned count);
  // Only recentres the knob on the cursor; its size is unchanged.
  void refreshSliderSize() { slider.moveKnobToCursor(); }
  void updateVisibleEntries();
  void setSelectedToFirstElement() { menu.setSelectedToFirstElement(); }
  void setSelectedToIndexedElement(unsigned index) { menu.setSelectedEntry(index); }
  void requestMenuUpdate();
  unsigned getNumberOfEntries() const { return unsigned(rows.size()); }
  VSmartPtr<Row> getEntry(unsigned index) const { return rows[index]; }
  int getCurrentYIndex() const { return menu.getCurrentYIndex(); }
  void blockInput();
  void unBlockInput();
  void setActive(bool a) { active = a; }
  void setSliderBlocked(bool b) { slider.setBlocked(b); }
  void hideSlider() { slider.hide(); }
  void showSlider() { slider.show(); }
  // The per-frame mouse and slider handling (Vantel::VantelCallback3).
  void update();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void scrollByKey(bool down);
  // Background's left edge, reused by the state methods so every state places it at the same x.
  float m_backgroundX = 0.0f;
};
