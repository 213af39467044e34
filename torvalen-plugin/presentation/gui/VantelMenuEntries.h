/*
 * Declares the menu entry kinds that a grid menu drives through VantelMenuEntryBase: highlight()
 * and unHighlight() change an entry's look, select() runs its actions and hide() takes it off
 * screen. Actions are VantelActionBase objects held through VSmartPtr. VantelMenuImageEntry and
 * VantelMenuTextEntry keep theirs in a VantelActionList and pass the whole list to runActions on
 * select(). VantelMenuItemSimpleEntry also receives engine callbacks through
 * IVisCallbackHandler_cl and keeps an unowned pointer to its VantelMenu.
 * VantelMenuItemSoundDecorator inherits from whichever entry type it wraps and adds menu sounds
 * around that type's calls.
 */
#pragma once
#include <list>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "framework/VantelLocalizedStrings.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelMenuEntryBase.h"
#include "presentation/gui/VantelText.h"

// Only a pointer to the menu is stored, so a forward declaration is enough here.
class VantelMenu;

using VantelActionList = std::list<VSmartPtr<VantelActionBase>>;
// Runs the actions in the order they were added.
void runActions(const VantelActionList& actions);

// True in the frame the left button goes down with the cursor strictly
// inside the image's drawn rectangle, unless the input manager blocks input.
template <class Image> bool isImageClicked(const Image& image);

// The enum is wrapped in a struct so its names are written VantelMenuItemSimpleType::Arrows and so
// on, without leaking into the enclosing scope.
struct VantelMenuItemSimpleType {
  enum Enum : int { Arrows = 0, Button = 1, TickBox = 2 };
};

// An options-screen row: a field, a selection frame, a text, and two arrows
// (left / right actions), a plain button look or a tick box.
class VantelMenuItemSimpleEntry : public VantelMenuEntryBase, public IVisCallbackHandler_cl {
public:
  // The type is fixed here for the entry's lifetime; the field has no default initializer, so this
  // constructor is the only place it gets a value.
  explicit VantelMenuItemSimpleEntry(VantelMenuItemSimpleType::Enum type);
  ~VantelMenuItemSimpleEntry() override;

  // The constructor argument is the label's GUI layer number, 100 here.
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> label{100};
  // Left at ERR_StringID until setStringID is called; a localized provider yields empty text for
  // that ID.
  VantelLocalizedStrings::Enum labelStringID = VantelLocalizedStrings::ERR_StringID;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> fieldImage{49};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> selectionImage{48};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> leftImage{100};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> rightImage{100};
  float textOffsetX = 0.0f;
  // Each setter below assigns a raw pointer into one of these VSmartPtr slots, so the entry shares
  // ownership of the action; assigning nullptr empties the slot.
  VSmartPtr<VantelActionBase> leftAction, rightAction, pressedAction, checkedAction, unCheckedAction;
  bool leftArrowEnabled = false;
  bool rightArrowEnabled = false;
  bool shown = false;
  bool highlighted = false;
  bool checked = false;
  VantelMenuItemSimpleType::Enum type;
  // Not owned: the entry never deletes the menu, so the menu must outlive any use of this pointer.
  VantelMenu* ownerMenu = nullptr;

  void setLeftAction(VantelActionBase* a) { leftAction = a; }
  void setRightAction(VantelActionBase* a) { rightAction = a; }
  void setPressedAction(VantelActionBase* a) { pressedAction = a; }
  void setCheckedAction(VantelActionBase* a) { checkedAction = a; }
  void setUnCheckedAction(VantelActionBase* a) { unCheckedAction = a; }
  void setText(const char* text);
  void setStringID(VantelLocalizedStrings::Enum id);
  void setOwnerMenu(VantelMenu* menu) { ownerMenu = menu; }
  void setScreenrelativePos(ScreenEdge::Enum xEdge, ScreenEdge::Enum yEdge, float x, float y);
  void setArrowEnabledState(bool left, bool right);
  void setChecked(bool c);

  void highlight() override;
  void unHighlight() override;
  void select() override;
  void hide() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void show();
  void toggleTick();
  void fadeArrows();
};

// A picture button: a normal and a highlighted image.
class VantelMenuImageEntry : public VantelMenuEntryBase {
public:
  // Both images are constructed with 0, and initImages later passes the layer through its own
  // argument.
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> normalImage{0};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> highlightImage{0};
  // Run in insertion order by select(). The same action added twice runs twice.
  VantelActionList selectedActions;

  void initImages(const char* normal, const char* highlighted, int layer);
  void setPos(float x, float y);
  void setRelativeXPos(ScreenEdge::Enum edge, float x);
  void setRelativeYPos(ScreenEdge::Enum edge, float y);
  void setBlendTime(float t);
  void addSelectedAction(VantelActionBase* a) { selectedActions.emplace_back(a); }
  // Half opacity and not enabled.
  virtual void disabled();

  void highlight() override;
  void unHighlight() override;
  // Does not check isBlocked(); VantelMenuItemSoundDecorator makes that check before it calls
  // through to this.
  void select() override { runActions(selectedActions); }
  void hide() override;
};

// The list-menu row: a localised or plain label, a highlight bar behind it
// and optional further columns of texts and images.
class VantelTextAndHighlightImageMenuEntry : public VantelMenuEntryBase {
public:
  VantelTextAndHighlightImageMenuEntry();
  ~VantelTextAndHighlightImageMenuEntry() override;

  // The label and the highlight bar use the offset policy, so labelBlender and highlightBlender
  // can slide them. The added columns use the alpha policy and only fade.
  VantelText<VantelGUIObjectOffsetPolicy, VantelLocalizedTextProviderPolicy> label{0};
  VantelText<VantelGUIObjectOffsetPolicy, VantelDynamicTextProviderPolicy> dynamicLabel{0};
  VantelImage<VantelGUIObjectOffsetPolicy> highlightImage{0};
  VantelGUIOffsetBlender labelBlender;
  VantelGUIOffsetBlender highlightBlender;
  VantelActionList selectedActions;
  float positionX = 0.0f;
  float positionY = 0.0f;
  float textOffsetX = 0.0f;
  float textOffsetY = 0.0f;
  float highlighterOffsetX = 0.0f;
  using LocalizedColumn = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  using PlainColumn = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;
  using ImageColumn = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;
  // Each vector keeps its columns in the order they were added, and each column is held through
  // VSmartPtr.
  std::vector<VSmartPtr<LocalizedColumn>> additionalLocalizedTexts;
  std::vector<VSmartPtr<PlainColumn>> additionalTexts;
  std::vector<VSmartPtr<ImageColumn>> additionalImages;

  void initText(VantelFont::Enum font, VantelLocalizedStrings::Enum id, int layer, const char* dynamicText);
  void initHighlightBackgroundImage(const char* fileName, int layer);
  void setAlignment(TextAlignment::Enum a);
  void setScreenRelativePos(float x, float y, ScreenEdge::Enum xEdge, ScreenEdge::Enum yEdge);
  void setTextOffset(float x, float y);
  void setPositionX(float x);
  void setPositionY(float y);
  float getPositionX() const { return positionX; }
  float getPositionY() const { return positionY; }
  void setHighlighterOffsetX(float x) { highlighterOffsetX = x; }
  // The drawn position is the image's anchored position plus its current offset, so the value
  // changes while an offset blend is running.
  float getImagePosX() const { return highlightImage.getAnchoredX() + highlightImage.xOffset; }
  float getImagePosY() const { return highlightImage.getAnchoredY() + highlightImage.yOffset; }
  float getImageSizeX() const { return highlightImage.getSizeX(); }
  float getImageSizeY() const { return highlightImage.getSizeY(); }
  void setImageSize(float w, float h) { highlightImage.setSize(w, h); }
  // Stores the value as the image's base x (kept as the callers use it).
  void setImagePosY(float v) { highlightImage.x = v; }
  void setStringID(VantelLocalizedStrings::Enum id);
  void setDynamicText(const char* text);
  void addAdditionalText(const char* text, float x);
  void addAdditionalText(VantelLocalizedStrings::Enum id, float x);
  void addAdditionalImage(const char* fileName, float x);
  void setAdditionalInfoVisible(bool visible);
  void setAdditionalInfoOffsetY();
  void addSelectedAction(VantelActionBase* a) { selectedActions.emplace_back(a); }
  // Writes the flag directly and skips the setEnabled override below.
  virtual void setEnabledNoHighlightChange(bool e) { enabled = e; }

  void setEnabled(bool e) override;
  void setBlocked(bool b) override;
  void highlight() override;
  void unHighlight() override;
  void select() override;
  void hide() override;

  void layout();

private:
  void retargetLabel(float alpha);
  void updateDynamicAlpha(bool hidden);
};

// A text-only button.
class VantelMenuTextEntry : public VantelMenuEntryBase {
public:
  // Constructed with layer 0 and a localized provider, so setTextID is the only way to set what it
  // shows.
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> label{0};
  VantelActionList selectedActions;

  void setTextID(VantelLocalizedStrings::Enum id) { label.setStringID(id); }
  void setTextAlignment(TextAlignment::Enum a) { label.setAlignment(a); }
  void setTextPos(float x, float y) {
    label.x = x;
    label.y = y;
    label.changed = true;
  }
  void addSelectedAction(VantelActionBase* a) { selectedActions.emplace_back(a); }
  // Grey label.
  virtual void greyOut();

  void highlight() override;
  void unHighlight() override;
  void select() override { runActions(selectedActions); }
  // Only the label is faded out; the action list is left untouched.
  void hide() override { label.fadeOut(); }
};

// Plays the menu's switch sound when an entry gains the highlight (not the
// first highlight after it was shown or hidden) and the select sound when it
// is chosen.
template <class Entry> class VantelMenuItemSoundDecorator : public Entry {
public:
  VString switchSound;
  VString selectSound;
  // false until the entry's first highlight() or unHighlight() since construction or the last
  // hide(). While it is false, a highlight() plays no sound.
  bool active = false;
  // true between a highlight() and the next unHighlight() or hide(), so a highlight() repeated
  // during that time stays silent.
  bool highlightedNow = false;

  void highlight() override;
  void unHighlight() override {
    active = true;
    highlightedNow = false;
    Entry::unHighlight();
  }
  void hide() override {
    active = false;
    highlightedNow = false;
    Entry::hide();
  }
  void select() override;
};

// Plays a menu sound through the sound manager (volume 1, no position).
void playMenuSound(const VString& eventPath);

// Worked trace: after hide(), the first highlight() is silent and sets active. After an
// unHighlight(), the next highlight() plays switchSound, and a second highlight() right after it
// is silent. An unHighlight() straight after hide() also sets active, so the highlight() that
// follows it plays the sound.
template <class Entry> void VantelMenuItemSoundDecorator<Entry>::highlight() {
  if (active && !highlightedNow && !switchSound.IsEmpty())
    playMenuSound(switchSound);
  active = true;
  highlightedNow = true;
  Entry::highlight();
}

// selectSound plays even when the entry is blocked; only the wrapped select() is held back.
template <class Entry> void VantelMenuItemSoundDecorator<Entry>::select() {
  if (!selectSound.IsEmpty())
    playMenuSound(selectSound);
  // this-> is required because isBlocked comes from the dependent base Entry, and unqualified
  // names are not looked up there inside a template.
  if (!this->isBlocked())
    Entry::select();
}
