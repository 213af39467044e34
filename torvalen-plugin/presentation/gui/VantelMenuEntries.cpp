/*
 * Implements the entries that VantelMenu highlights, hides and selects. The simple entry draws a
 * field, a selection frame, a label and optional arrow or tick icons from a shared icon sheet,
 * runs actions stored on it, and while shown polls Vantel::VantelCallback3 for arrow input, clicks
 * and mouse hover that makes its owner menu select it. The image entry swaps a normal and a
 * highlight texture. The text entry with highlight image drives its label and highlight through
 * two offset blenders and can carry extra text or image columns; the text entry changes its
 * label's alpha and colour.
 */
#include "presentation/gui/VantelMenuEntries.h"

#include <string>

#include "engine/input/VMousePC.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStringLocalizationManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

namespace {
// The sheet whose cells loadIcon picks for the arrow and tick icons, given as u0, u1, v0, v1.
constexpr const char* kIconSheet = "textures/gui/icon_buttons_keyboard.dds";

bool inputBlockedByManager() {
  // True while the input manager blocks GUI mouse use; clicks are then ignored.
  return VantelInputManager::sGlobalManager && VantelInputManager::sGlobalManager->isGuiMouseBlocked();
}

float combinedInput(float PlayerInputState::*field) {
  if (!VantelInputManager::sGlobalManager)
    return 0.0f;
  // Reads one member of both players' combined state through a member pointer; 0 without an input
  // manager.
  return VantelInputManager::sGlobalManager->getInputState(PlayerNumber::Both).*field;
}

// Loads an icon cell of the keyboard sheet into an image, scaled to the screen.
void loadIcon(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image, float u0, float u1, float v0, float v1) {
  image.loadTexture(kIconSheet);
  image.uvRect[0] = u0;
  image.uvRect[1] = u1;
  image.uvRect[2] = v0;
  image.uvRect[3] = v1;
}

void prepareScaled(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image) {
  image.scaleWithResolution = true;
  image.scaleToScreen = true;
  image.scaleToResolution();
  // Every entry image fades over the shared menu blend time.
  image.fadeTime = Vantel::MenuBlendTime;
}
} // namespace

void runActions(const VantelActionList& actions) {
  // Actions may change the entry that holds them: run from a copy.
  const VantelActionList copy = actions;
  // Null actions are skipped.
  for (const auto& a : copy)
    if (a)
      a->executeAction();
}

template <class Image> bool isImageClicked(const Image& image) {
  // Counts only the frame the left button goes down, so a held button doesn't click again each
  // frame.
  if (!Vision::Mouse.IsLeftButtonPressed() || VantelHelper::LeftMouseDownLastFrame || inputBlockedByManager())
    return false;
  return image.containsPoint(Vision::Mouse.GetX(), Vision::Mouse.GetY());
}

void playMenuSound(const VString& eventPath) {
  // Does nothing without a sound manager.
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(eventPath.AsChar(), 1.0f, nullptr);
}

// --- VantelMenuItemSimpleEntry ---

VantelMenuItemSimpleEntry::VantelMenuItemSimpleEntry(VantelMenuItemSimpleType::Enum t) : type(t) {
  // Indexed by type; a type outside 0 to 2 falls back to the second field.
  static const char* fields[3] = {"textures/gui/elements/infofield_short.dds",
                                  "textures/gui/elements/infofield_button.dds",
                                  "textures/gui/elements/infofield_tickbox.dds"};
  const int index = type >= 0 && type <= 2 ? int(type) : 1;
  fieldImage.loadTexture(fields[index]);
  selectionImage.loadTexture("textures/gui/elements/selection_short.dds");
  if (type == VantelMenuItemSimpleType::Arrows) {
    // Both arrows share a row of the sheet and start enabled.
    loadIcon(leftImage, 0, 64, 320, 384);
    loadIcon(rightImage, 64, 128, 320, 384);
    leftArrowEnabled = rightArrowEnabled = true;
  } else if (type == VantelMenuItemSimpleType::TickBox) {
    loadIcon(leftImage, 128, 194, 256, 320);
    leftArrowEnabled = true;
    // The label's x from the row's left edge, placing it right of the tick.
    textOffsetX = 140.0f;
  }
  for (auto* image : {&fieldImage, &selectionImage, &leftImage, &rightImage})
    prepareScaled(*image);
  label.setFont(VantelFont::Small);
  // Tick box labels are left-aligned to start after the tick; other labels centre on the field.
  label.setAlignment(type == VantelMenuItemSimpleType::TickBox ? TextAlignment::Left : TextAlignment::Center);
  label.scaleWithResolution = true;
  label.fadeTime = Vantel::MenuBlendTime;
}

VantelMenuItemSimpleEntry::~VantelMenuItemSimpleEntry() {
  // Highlighting registers with this callback, so it must be dropped before the entry goes.
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelMenuItemSimpleEntry::setText(const char* text) {
  // Clearing the id stops show() from replacing this plain text with a localised string.
  labelStringID = VantelLocalizedStrings::ERR_StringID;
  label.setText(text ? text : "");
}

void VantelMenuItemSimpleEntry::setStringID(VantelLocalizedStrings::Enum id) {
  // Stored even without a localisation manager, so the next show() after a hide can build the
  // text.
  labelStringID = id;
  if (!VantelStringLocalizationManager::sGlobalManager)
    return;
  // The whole localised text, every line of it.
  const VantelMultilineString& text = VantelStringLocalizationManager::sGlobalManager->getLocalizedString(id);
  std::string joined;
  // Lines are joined with newlines: lines A and B become A, a line break, then B.
  for (int i = 0; i < text.getLineCount(); ++i) {
    if (i)
      joined += '\n';
    joined += text.getLine(i);
  }
  label.setText(joined.c_str());
}

void VantelMenuItemSimpleEntry::setScreenrelativePos(ScreenEdge::Enum xEdge, ScreenEdge::Enum yEdge, float x,
                                                     float y) {
  // Placement uses reference sizes: the selection frame is W by H, the field w by h.
  const float W = selectionImage.referenceWidth, H = selectionImage.referenceHeight;
  const float w = fieldImage.referenceWidth, h = fieldImage.referenceHeight;
  auto place = [&](VantelGUIObjectAlphaBlenderPolicy& p, float px, float py) {
    p.setRelativeXPos(xEdge, px);
    p.setRelativeYPos(yEdge, py);
  };
  // The label's line stands in the middle of the row: with the game's font
  // its top goes 11 pixels below the row's top (28 left it 17 pixels low,
  // touching the field's lower rim).
  const float labelY = y + 11;
  place(selectionImage, x, y);
  // Centres the field in the selection frame: with W 400 and w 300 it starts 50 right of x.
  place(fieldImage, x + W / 2 - w / 2, y + H / 2 - h / 2);
  // The tick box's label starts right of its tick; the others stand in the
  // middle of their field.
  if (type == VantelMenuItemSimpleType::TickBox)
    place(label, x + textOffsetX, labelY);
  else
    place(label, x + W / 2 + textOffsetX, labelY);
  if (type == VantelMenuItemSimpleType::Arrows) {
    // H/2 - 32 centres a 64-pixel-tall icon on the row; x + W - 84 gives the right arrow the same
    // 20-pixel margin as the left, 84 being 64 plus 20.
    place(leftImage, x + 20, y + H / 2 - 32);
    place(rightImage, x + W - 84, y + H / 2 - 32);
  } else if (type == VantelMenuItemSimpleType::TickBox) {
    place(leftImage, x + 20, y + H / 2 - 32);
  }
}

void VantelMenuItemSimpleEntry::fadeArrows() {
  if (type != VantelMenuItemSimpleType::Arrows)
    return;
  // A disabled arrow stays visible at half opacity.
  leftImage.fadeTo(leftArrowEnabled ? 1.0f : 0.5f);
  rightImage.fadeTo(rightArrowEnabled ? 1.0f : 0.5f);
}

void VantelMenuItemSimpleEntry::setArrowEnabledState(bool left, bool right) {
  if (type != VantelMenuItemSimpleType::Arrows)
    return;
  leftArrowEnabled = left;
  rightArrowEnabled = right;
  // While hidden only the flags change; show() applies them through fadeArrows.
  if (shown)
    fadeArrows();
}

void VantelMenuItemSimpleEntry::setChecked(bool c) {
  // Fades the tick in only while shown, but out at once either way; show() later fades to the
  // stored state.
  if (c && shown)
    leftImage.fadeIn();
  else if (!c)
    leftImage.fadeOut();
  checked = c;
}

void VantelMenuItemSimpleEntry::show() {
  label.fadeIn();
  fieldImage.fadeIn();
  fadeArrows();
  if (type == VantelMenuItemSimpleType::TickBox)
    leftImage.fadeTo(checked ? 1.0f : 0.0f);
  // Rebuilds the label from its string id each time the entry goes from hidden to shown.
  if (!shown && labelStringID != VantelLocalizedStrings::ERR_StringID)
    setStringID(labelStringID);
  shown = true;
}

void VantelMenuItemSimpleEntry::highlight() {
  show();
  selectionImage.fadeIn();
  highlighted = true;
  // Both highlight and unHighlight register, so unhighlighted entries still get callbacks for
  // mouse hover; hide() deregisters.
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelMenuItemSimpleEntry::unHighlight() {
  show();
  selectionImage.fadeOut();
  highlighted = false;
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelMenuItemSimpleEntry::toggleTick() {
  if (type != VantelMenuItemSimpleType::TickBox)
    return;
  // Toggles only where an action exists: without an unchecked action a checked box stays checked.
  if (checked && unCheckedAction) {
    VSmartPtr<VantelActionBase> a = unCheckedAction;
    a->executeAction();
    checked = false;
    leftImage.fadeOut();
  } else if (!checked && checkedAction) {
    VSmartPtr<VantelActionBase> a = checkedAction;
    a->executeAction();
    checked = true;
    leftImage.fadeIn();
  }
}

void VantelMenuItemSimpleEntry::select() {
  // The pressed action runs first, then the tick toggles; toggleTick does nothing for other types.
  VSmartPtr<VantelActionBase> a = pressedAction;
  if (a)
    a->executeAction();
  toggleTick();
}

void VantelMenuItemSimpleEntry::hide() {
  for (auto* image : {&fieldImage, &selectionImage, &leftImage, &rightImage})
    image->fadeOut();
  label.fadeOut();
  shown = false;
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelMenuItemSimpleEntry::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback3)
    return;
  // Keeps the entry referenced while actions run, in case they remove it from its menu.
  VSmartPtr<VantelMenuItemSimpleEntry> keep = this;
  if (highlighted) {
    // Arrow actions need the entry highlighted, that arrow enabled, and either player's direction
    // input or a click on the arrow.
    if (leftArrowEnabled && leftAction &&
        (combinedInput(&PlayerInputState::leftPressed) != 0.0f || isImageClicked(leftImage))) {
      VSmartPtr<VantelActionBase> a = leftAction;
      a->executeAction();
    }
    if (rightArrowEnabled && rightAction &&
        (combinedInput(&PlayerInputState::rightPressed) != 0.0f || isImageClicked(rightImage))) {
      VSmartPtr<VantelActionBase> a = rightAction;
      a->executeAction();
    }
    // A click on the highlighted row selects it, as accept would.
    if (isImageClicked(selectionImage))
      select();
  } else if (shown && ownerMenu) {
    // Hover selects the entry only if the mouse moved, so a still cursor doesn't re-take the
    // highlight after keyboard navigation.
    if (selectionImage.containsPoint(Vision::Mouse.GetX(), Vision::Mouse.GetY()) &&
        (Vision::Mouse.GetDeltaX() != 0.0f || Vision::Mouse.GetDeltaY() != 0.0f))
      ownerMenu->setSelectedEntry(this);
  }
}

// --- VantelMenuImageEntry ---

void VantelMenuImageEntry::initImages(const char* normal, const char* highlighted, int layer) {
  // Either texture may be null and is then left unloaded; loaded ones fade over 0.25 s.
  if (normal) {
    normalImage.setLayerNumber(layer);
    normalImage.loadTexture(normal);
    normalImage.fadeTime = 0.25f;
  }
  if (highlighted) {
    highlightImage.setLayerNumber(layer);
    highlightImage.loadTexture(highlighted);
    highlightImage.fadeTime = 0.25f;
  }
}

void VantelMenuImageEntry::setPos(float x, float y) {
  for (auto* image : {&normalImage, &highlightImage}) {
    image->x = x;
    image->y = y;
    // Marks each image changed so the new position is picked up.
    image->changed = true;
  }
}

void VantelMenuImageEntry::setRelativeXPos(ScreenEdge::Enum edge, float x) {
  normalImage.setRelativeXPos(edge, x);
  highlightImage.setRelativeXPos(edge, x);
}

void VantelMenuImageEntry::setRelativeYPos(ScreenEdge::Enum edge, float y) {
  normalImage.setRelativeYPos(edge, y);
  highlightImage.setRelativeYPos(edge, y);
}

void VantelMenuImageEntry::setBlendTime(float t) {
  for (auto* image : {&normalImage, &highlightImage}) {
    image->fadeTime = t;
    image->alphaBlender.setTime(t);
  }
}

void VantelMenuImageEntry::disabled() {
  // A disabled image entry shows its normal texture at half opacity.
  normalImage.fadeTo(0.5f);
  enabled = false;
}

void VantelMenuImageEntry::highlight() {
  normalImage.fadeOut();
  highlightImage.fadeIn();
}

void VantelMenuImageEntry::unHighlight() {
  normalImage.fadeIn();
  highlightImage.fadeOut();
}

void VantelMenuImageEntry::hide() {
  normalImage.fadeOut();
  highlightImage.fadeOut();
}

// --- VantelTextAndHighlightImageMenuEntry ---

VantelTextAndHighlightImageMenuEntry::VantelTextAndHighlightImageMenuEntry() {
  // Labels are placed from the screen's top with an absolute x; the highlight image is placed from
  // the centre.
  for (VantelGUIObjectOffsetPolicy* p : {static_cast<VantelGUIObjectOffsetPolicy*>(&label),
                                         static_cast<VantelGUIObjectOffsetPolicy*>(&dynamicLabel),
                                         static_cast<VantelGUIObjectOffsetPolicy*>(&highlightImage)})
    p->setRelativeYEdge(ScreenEdge::Top);
  label.setRelativeXEdge(ScreenEdge::Absolute);
  dynamicLabel.setRelativeXEdge(ScreenEdge::Absolute);
  highlightImage.setRelativeXEdge(ScreenEdge::Center);
  label.alpha = 1.0f;
  labelBlender.addOffsetObject(&label);
  // The label starts at offset -1, the value hide() fades it to; highlight and unHighlight fade it
  // to 0.
  labelBlender.setOffset(-1.0f, 0.0f, 0.0f, 0.0f);
}

VantelTextAndHighlightImageMenuEntry::~VantelTextAndHighlightImageMenuEntry() = default;

void VantelTextAndHighlightImageMenuEntry::initText(VantelFont::Enum font, VantelLocalizedStrings::Enum id,
                                                   int layer, const char* dynamicText) {
  for (auto* text : {static_cast<GUIBaseClass*>(&label), static_cast<GUIBaseClass*>(&dynamicLabel)})
    text->setLayerNumber(layer);
  label.scaleWithResolution = dynamicLabel.scaleWithResolution = true;
  label.setStringID(id);
  if (dynamicText)
    dynamicLabel.setText(dynamicText);
  label.setFont(font);
  dynamicLabel.setFont(font);
}

void VantelTextAndHighlightImageMenuEntry::initHighlightBackgroundImage(const char* fileName, int layer) {
  highlightImage.setLayerNumber(layer);
  highlightImage.loadTexture(fileName);
  highlightImage.scaleWithResolution = true;
  highlightImage.scaleToScreen = true;
  highlightImage.scaleToResolution();
  // The highlight image joins both blenders, so it follows the label's fade as well as the
  // highlight fade.
  labelBlender.addOffsetObject(&highlightImage);
  highlightBlender.addOffsetObject(&highlightImage);
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setAlignment(TextAlignment::Enum a) {
  label.setAlignment(a);
  dynamicLabel.setAlignment(a);
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setScreenRelativePos(float x, float y, ScreenEdge::Enum xEdge,
                                                                ScreenEdge::Enum yEdge) {
  positionX = x;
  positionY = y;
  for (VantelGUIObjectOffsetPolicy* p : {static_cast<VantelGUIObjectOffsetPolicy*>(&label),
                                         static_cast<VantelGUIObjectOffsetPolicy*>(&dynamicLabel),
                                         static_cast<VantelGUIObjectOffsetPolicy*>(&highlightImage)}) {
    p->setRelativeXEdge(xEdge);
    p->setRelativeYEdge(yEdge);
  }
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setTextOffset(float x, float y) {
  textOffsetX = x;
  textOffsetY = y;
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setPositionX(float x) {
  positionX = x;
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setPositionY(float y) {
  positionY = y;
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setStringID(VantelLocalizedStrings::Enum id) {
  label.setStringID(id);
  label.updateLayout();
}

void VantelTextAndHighlightImageMenuEntry::setDynamicText(const char* text) {
  dynamicLabel.setText(text);
  dynamicLabel.updateLayout();
}

void VantelTextAndHighlightImageMenuEntry::addAdditionalText(const char* text, float x) {
  VSmartPtr<PlainColumn> t = new PlainColumn(550);
  t->setText(text);
  t->setFont(VantelFont::Small);
  t->setAlignment(TextAlignment::Center);
  t->fadeTime = 0.0f;
  // Placed from the label's position at call time; later moves reach the column only through
  // setAdditionalInfoOffsetY, which updates y but not x.
  t->x = label.getAnchoredX() + label.xOffset + x;
  t->y = label.getAnchoredY() + label.yOffset;
  additionalTexts.push_back(t);
  layout();
}

void VantelTextAndHighlightImageMenuEntry::addAdditionalText(VantelLocalizedStrings::Enum id, float x) {
  VSmartPtr<LocalizedColumn> t = new LocalizedColumn(550);
  t->setStringID(id);
  t->setFont(VantelFont::Small);
  t->setAlignment(TextAlignment::Center);
  t->fadeTime = 0.0f;
  t->x = label.getAnchoredX() + label.xOffset + x;
  t->y = label.getAnchoredY() + label.yOffset;
  additionalLocalizedTexts.push_back(t);
  layout();
}

void VantelTextAndHighlightImageMenuEntry::addAdditionalImage(const char* fileName, float x) {
  VSmartPtr<ImageColumn> image = new ImageColumn(550);
  image->loadTexture(fileName);
  image->scaleToScreen = true;
  image->scaleToResolution();
  image->fadeTime = 0.0f;
  image->x = label.getAnchoredX() + label.xOffset + x;
  image->y = label.getAnchoredY() + label.yOffset;
  additionalImages.push_back(image);
  layout();
}

void VantelTextAndHighlightImageMenuEntry::setAdditionalInfoVisible(bool visible) {
  auto fade = [visible](VantelGUIObjectAlphaBlenderPolicy& p) { visible ? p.fadeIn() : p.fadeOut(); };
  for (auto& t : additionalLocalizedTexts)
    fade(*t);
  for (auto& t : additionalTexts)
    fade(*t);
  for (auto& i : additionalImages)
    fade(*i);
}

void VantelTextAndHighlightImageMenuEntry::setAdditionalInfoOffsetY() {
  const float y = label.getAnchoredY() + label.yOffset;
  for (auto& t : additionalLocalizedTexts) {
    t->y = y;
    t->changed = true;
  }
  for (auto& t : additionalTexts) {
    t->y = y;
    t->changed = true;
  }
  for (auto& i : additionalImages)
    i->y = y - 10.0f * VantelScreenManager::sYResolutionFactor;
}

void VantelTextAndHighlightImageMenuEntry::layout() {
  const float refW = highlightImage.referenceWidth;
  float imageX = positionX + highlighterOffsetX;
  // Aligns the highlight with the text: centred text puts it half its width left of positionX (640
  // with width 400 gives 440), right-aligned a full width left.
  if (label.alignment == TextAlignment::Center)
    imageX = positionX - refW / 2 + highlighterOffsetX;
  else if (label.alignment == TextAlignment::Right)
    imageX = positionX - refW + highlighterOffsetX;
  highlightImage.x = imageX;
  highlightImage.y = positionY;
  label.x = dynamicLabel.x = positionX + textOffsetX;
  label.y = dynamicLabel.y = positionY + textOffsetY;
  // Every layout call fades the additional columns in.
  setAdditionalInfoVisible(true);
}

void VantelTextAndHighlightImageMenuEntry::setEnabled(bool e) {
  enabled = e;
  // setEnabled and setBlocked write the same alpha, so the later call decides: setEnabled(false)
  // then setBlocked(false) leaves 1.
  label.alpha = dynamicLabel.alpha = e ? 1.0f : 0.5f;
}

void VantelTextAndHighlightImageMenuEntry::setBlocked(bool b) {
  blocked = b;
  label.alpha = dynamicLabel.alpha = b ? 0.5f : 1.0f;
}

void VantelTextAndHighlightImageMenuEntry::retargetLabel(float alpha) {
  // Scales the fade time by how far the current fade has run: at 40 percent the new fade takes 0.4
  // times MenuBlendTime.
  float time = labelBlender.getCurrentFadePercent() * Vantel::MenuBlendTime;
  labelBlender.fadeToOffset(time, true, alpha, 0.0f, 0.0f, 0.0f);
}

void VantelTextAndHighlightImageMenuEntry::updateDynamicAlpha(bool hidden) {
  dynamicLabel.alpha = hidden ? 0.0f : (blocked ? 0.5f : 1.0f);
}

void VantelTextAndHighlightImageMenuEntry::highlight() {
  retargetLabel(0.0f);
  // A near-zero time switches the highlight image's offset to 1 almost at once.
  highlightBlender.fadeToOffset(1e-5f, false, 1.0f, 0.0f, 0.0f, 0.0f);
  updateDynamicAlpha(false);
}

void VantelTextAndHighlightImageMenuEntry::unHighlight() {
  retargetLabel(0.0f);
  highlightBlender.fadeToOffset(1e-5f, false, 0.0f, 0.0f, 0.0f, 0.0f);
  updateDynamicAlpha(false);
}

void VantelTextAndHighlightImageMenuEntry::hide() {
  retargetLabel(-1.0f);
  highlightBlender.fadeToOffset(1e-5f, false, 0.0f, 0.0f, 0.0f, 0.0f);
  // The dynamic label is hidden outright, not faded.
  updateDynamicAlpha(true);
}

void VantelTextAndHighlightImageMenuEntry::select() {
  // A blocked entry ignores selection.
  if (blocked)
    return;
  runActions(selectedActions);
}

// --- VantelMenuTextEntry ---

void VantelMenuTextEntry::greyOut() {
  // Greys the label until highlight or unHighlight sets it back to white.
  label.color.setRGB(200, 200, 200);
  label.changed = true;
}

void VantelMenuTextEntry::highlight() {
  label.fadeTo(1.0f);
  label.color.setRGB(255, 255, 255);
}

void VantelMenuTextEntry::unHighlight() {
  // Unhighlighted entries stay visible at half opacity.
  label.fadeTo(0.5f);
  label.color.setRGB(255, 255, 255);
}

// Instantiates the click test for the alpha-blended image so code outside this file can use it.
template bool isImageClicked(const VantelImage<VantelGUIObjectAlphaBlenderPolicy>&);
