#pragma once
#include "presentation/VantelTexturePlane3D.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelMenuEntryBase.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/ShopItemLevels.h"

class VantelShop;
class VisObject3D_cl;

// An item's name in the information panel: a name wider than the room from
// its place to `roomRight` (layout pixels from the screen's left edge) is
// drawn as much smaller as it takes to fit, measured anew whenever the
// name, the language or the screen's size (and with it the font) changes.
class ShopItemNameText
    : public VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> {
public:
  using VantelText::VantelText;
  float roomRight = 0.0f;

  void fit();
  void render(IVRender2DInterface* renderer) override;
};

// One shop item on the shelf: its picture on a shelf slot with the equipped
// and level overlays, and its name, description, price and sell value in the
// shop's information panel. The rules come from ShopItemLevels; the entry
// shows them for the shop's current player.
class VantelShopItem : public VantelMenuEntryBase {
public:
  using LocalizedText = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  using WrappedText =
      VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap>;
  using DynamicText = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;

  // The levels must have been looked up (ShopItemLevels::lookUp).
  VantelShopItem(VantelShop* shop, const ShopItemLevels& levels);
  ~VantelShopItem() override;

  ShopItemNameText nameText{100};
  WrappedText descriptionText{100};
  DynamicText priceText{100};
  DynamicText sellValueText{100};
  VantelTexturePlane3D iconPlane, equippedOverlay, levelOverlay;
  const VantelInventoryObject* displayed = nullptr;
  ShopItemLevels levels;
  VantelShop* shop;
  bool switchSoundArmed = false;
  // What updateDisplay decided last (read by tests and the info panel).
  bool iconWhite = true;
  bool equippedShown = false;

  void chooseDisplayedObject(PlayerNumber::Enum player);
  void applyDisplayedObject();
  void attachToShelfSlot(VisObject3D_cl* slot);
  // Detaches the three planes and hides them.
  void detachFromShelf();
  void updateDisplay(PlayerNumber::Enum player);

  void highlight() override;
  void unHighlight() override;
  void select() override;
  void hide() override;
  virtual void disabled();
};
