/*
 * Builds and drives one shop entry: the constructor places the panel texts and overlays, shows
 * level 1's name and picture and leaves its planes detached and hidden. updateDisplay asks
 * ShopItemLevels, through the global player manager, which level to show for a player and derives
 * the overlays, price, sell value and icon tint from it. attachToShelfSlot and detachFromShelf
 * move the icon and overlays onto or off a 3D shelf slot. The menu callbacks fade the panel texts;
 * highlight also makes the owning shop mark the slot and fill its panel.
 */
#include "screens/VantelShopItem.h"

#include <array>

#include "framework/VantelGlobals.h"
#include "players/VantelInventoryObject.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/FrontEndScreen.h"
#include "screens/VantelShop.h"

namespace {
// Shared setup of the panel texts: x is an absolute layout position, y is measured from the top,
// and both scale with the resolution like the panel's images.
template <class T> void placeText(T& text, VantelFont::Enum font, float x, float y) {
  text.setFont(font);
  text.fadeTime = Vantel::MenuBlendTime;
  text.scaleWithResolution = true; // placed like the panel's images
  text.setRelativeXPos(ScreenEdge::Absolute, x);
  text.setRelativeYPos(ScreenEdge::Top, y);
}

// The panel's texts below the item's name: description, price, sell value.
std::array<VantelGUIObjectAlphaBlenderPolicy*, 3> shopItemDetailTexts(VantelShopItem& item) {
  return {&item.descriptionText, &item.priceText, &item.sellValueText};
}
} // namespace

// For example, a name placed at x 110 with roomRight 682 gets 572 layout pixels of room,
// multiplied by the current resolution factor.
void ShopItemNameText::fit() {
  // Placed like the panel's images: the room shrinks with the screen while
  // the font is chosen by the screen's width.
  FrontEndScreen::fitToRoom(*this, (roomRight - relativeX) * VantelScreenManager::sXResolutionFactor);
}

// Fitting runs only when the provider or layout reports a change, so an unchanged name is not
// measured every frame.
void ShopItemNameText::render(IVRender2DInterface* renderer) {
  if (providerNeedsLayout() || isLayoutChanged())
    fit();
  VantelText::render(renderer);
}

VantelShopItem::VantelShopItem(VantelShop* owner, const ShopItemLevels& l) : levels(l), shop(owner) {
  // Starting from level 1 gives applyDisplayedObject something to show before any player is known.
  displayed = levels.level1;
  placeText(nameText, VantelFont::Medium, 110, 50);
  nameText.roomRight = VantelShop::kNameRoomRight;
  nameText.color =
      VColorRef(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b, 0);
  descriptionText.wrapFont = VantelFont::Small;
  descriptionText.wrapWidth = VantelShop::kDescriptionWrapWidth;
  descriptionText.wrapWidthScaled = true; // the font shrinks with the screen too
  placeText(descriptionText, VantelFont::Small, 115, VantelShop::kDescriptionY);
  placeText(priceText, VantelFont::Small, VantelShop::kAmountX, VantelShop::kBuyRowY);
  priceText.setAlignment(TextAlignment::Right);
  placeText(sellValueText, VantelFont::Small, VantelShop::kAmountX, VantelShop::kSellRowY);
  sellValueText.setAlignment(TextAlignment::Right);
  iconPlane.setScale(2.0f);
  equippedOverlay.setTextur("textures/gui/shop/shop_item_overlays.dds");
  equippedOverlay.setScale(2.0f);
  levelOverlay.setTextur("textures/gui/shop/shop_item_overlays_stars.dds");
  levelOverlay.setScale(2.0f);
  applyDisplayedObject();
  // The planes stay hidden until the shop attaches the item to a slot.
  detachFromShelf();
  switchSoundArmed = false;
}

VantelShopItem::~VantelShopItem() = default;

void VantelShopItem::chooseDisplayedObject(PlayerNumber::Enum player) {
  // Without a player manager, displayed keeps its previous object.
  if (VantelPlayerManager::sGlobalManager)
    displayed = levels.chooseDisplayedObject(VantelPlayerManager::GlobalManager(), player);
}

void VantelShopItem::applyDisplayedObject() {
  // With no object, the texts and picture keep whatever they showed before.
  if (!displayed)
    return;
  nameText.setStringID(VantelLocalizedStrings::Enum(displayed->itemNameStringID));
  descriptionText.setStringID(VantelLocalizedStrings::Enum(displayed->descriptionStringID));
  iconPlane.setTextur(displayed->shopImageFilename.AsChar());
  iconPlane.setClipping(displayed->shopImageClipStartX, displayed->shopImageClipEndX,
                        displayed->shopImageClipStartY, displayed->shopImageClipEndY);
}

void VantelShopItem::attachToShelfSlot(VisObject3D_cl* slot) {
  iconPlane.AttachToParent(slot);
  iconPlane.setLocalPosition(hkvVec3(0, 0, 0.35f));
  iconPlane.setLocalOrientation(hkvVec3(180, 0, 0));
  // Only the icon becomes visible here; the overlays keep their alpha until updateDisplay or hide
  // sets it.
  iconPlane.setAlpha(1.0f);
  for (VantelTexturePlane3D* overlay : {&equippedOverlay, &levelOverlay}) {
    overlay->AttachToParent(slot);
    overlay->setLocalPosition(hkvVec3(0, 0.05f, 0.35f));
    overlay->setLocalOrientation(hkvVec3(180, 0, 0));
  }
}

void VantelShopItem::detachFromShelf() {
  for (VantelTexturePlane3D* plane : {&iconPlane, &equippedOverlay, &levelOverlay}) {
    plane->DetachFromParent();
    plane->setAlpha(0.0f);
  }
}

void VantelShopItem::updateDisplay(PlayerNumber::Enum player) {
  if (!VantelPlayerManager::sGlobalManager)
    return;
  const VantelPlayerManager& pm = VantelPlayerManager::GlobalManager();
  chooseDisplayedObject(player);
  applyDisplayedObject();
  bool top = false;
  const VantelInventoryObject* owned = levels.ownedLevel(pm, player, top);
  // The star sheet is cut into 128-pixel rows: level 3 uses rows 256 to 384, level 2 uses 128 to
  // 256, and any other owned level uses 0 to 128. The owned check keeps a missing level pointer
  // from matching a null result.
  if (owned == levels.level3 && owned) {
    levelOverlay.setAlpha(1.0f);
    levelOverlay.setClipping(0, 256, 256, 384);
  } else if (owned && owned == levels.level2) {
    levelOverlay.setAlpha(1.0f);
    levelOverlay.setClipping(0, 256, 128, 256);
  } else if (owned) {
    levelOverlay.setAlpha(1.0f);
    levelOverlay.setClipping(0, 256, 0, 128);
  } else {
    levelOverlay.setAlpha(0.0f);
  }
  equippedShown = levels.anyLevelEquipped(pm, player);
  equippedOverlay.setAlpha(equippedShown ? 1.0f : 0.0f);
  if (equippedShown)
    equippedOverlay.setClipping(0, 256, 0, 128);
  priceText.setText(levels.priceText(pm, player).c_str());
  sellValueText.setText(levels.sellValueText(pm, player).c_str());
  iconWhite = levels.iconIsWhite(pm, player);
  // Items for which iconIsWhite is false are drawn with a reddish tint (255, 150, 150).
  if (iconWhite)
    iconPlane.setColor(255, 255, 255);
  else
    iconPlane.setColor(255, 150, 150);
}

void VantelShopItem::highlight() {
  nameText.fadeIn();
  for (VantelGUIObjectAlphaBlenderPolicy* t : shopItemDetailTexts(*this))
    t->fadeIn();
  // Without a shop, only the texts fade in.
  if (shop) {
    shop->shelf->highlightSlot(cellY, cellX);
    shop->highlightedItem = this;
    shop->showItemInfo(*this);
  }
  // The sound is armed after every highlight, unhighlight or disable, so only the first highlight
  // after construction or hide is silent.
  if (switchSoundArmed && VantelSoundManager::sGlobalManager)
    VantelSoundManager::GlobalManager().triggerSound("audio/SFX/shop/shop_switch", 1.0f, nullptr);
  switchSoundArmed = true;
}

void VantelShopItem::unHighlight() {
  nameText.fadeOut();
  for (VantelGUIObjectAlphaBlenderPolicy* t : shopItemDetailTexts(*this))
    t->fadeOut();
  switchSoundArmed = true;
}

void VantelShopItem::select() {
  if (shop)
    shop->selectItem(*this);
}

void VantelShopItem::hide() {
  nameText.fadeOut();
  for (VantelGUIObjectAlphaBlenderPolicy* t : shopItemDetailTexts(*this))
    t->fadeOut();
  equippedOverlay.setAlpha(0.0f);
  levelOverlay.setAlpha(0.0f);
  switchSoundArmed = false;
}

void VantelShopItem::disabled() {
  // The name keeps its current alpha and is only greyed; unlike hide, disabling leaves the switch
  // sound armed.
  nameText.color = VColorRef(200, 200, 200, nameText.color.a);
  for (VantelGUIObjectAlphaBlenderPolicy* t : shopItemDetailTexts(*this))
    t->fadeOut();
  equippedOverlay.setAlpha(0.0f);
  levelOverlay.setAlpha(0.0f);
  switchSoundArmed = true;
}
