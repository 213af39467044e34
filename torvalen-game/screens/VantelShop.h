#pragma once
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelStateHolder.h"
#include "players/InventoryCategory.h"
#include "players/PlayerNumber.h"
#include "presentation/VantelTexturePlane3D.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelInputImage.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/TorvalenGUIButton.h"
#include "screens/VantelShopItem.h"
#include "screens/VantelShopMenuAnimController.h"

class ShopKeeperLevelMenu;

// Restores the player's loadout from the copy taken at the last completed
// level (the shop's revert button).
class RevertToPreviousGlobalStateAction : public VantelActionBase {
public:
  explicit RevertToPreviousGlobalStateAction(PlayerNumber::Enum p) : player(p) {}
  void executeAction() override;
  PlayerNumber::Enum player;
};

class VantelShop;
// Shows the shop anew after a change of the loadout.
class VantelShopUpdateCurrentEquipmentAction : public VantelActionBase {
public:
  explicit VantelShopUpdateCurrentEquipmentAction(VantelShop* s) : shop(s) {}
  void executeAction() override;
  VantelShop* shop;
};

// A text of the information panel's buy or sell row, what accept or sell
// would do: it ends at least a space before the amount right-aligned at the
// row's end (the item's price or sell value, in the same font), drawn as
// much smaller as it takes, measured anew whenever the text, the language,
// the screen's size (and with it the font) or the amount changes.
class ShopRowText : public VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> {
public:
  using VantelText::VantelText;
  // The amount drawn beside it ("" for none).
  void setAmount(const char* shown) { amount = shown ? shown : ""; }
  void render(IVRender2DInterface* renderer) override;

private:
  void fit();
  std::string amount;
  // What the last fit measured.
  std::string fittedAmount;
  VisFont_cl* fittedFont = nullptr;
};

// The garage shop of the shop hub: four category menus of shop items on the
// animated shelf, a turning preview of the current player's buggy and an
// information panel with the price, the sell value and what accept and sell
// would do. The player manager keeps the books; the shop picks the
// operation, shows the result and plays the sounds. In free play it also
// starts the chosen level.
class VantelShop : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  enum Local {
    Opened = 0,
    PrimaryShown = 1,
    BuggiesShown = 2,
    RamsShown = 3,
    SecondaryShown = 4,
    Closed = 5,
    Away = 6,
    QuitQuestion = 7,
  };
  // Input indices of the shop's keys in an input block.
  static constexpr int kNextCategoryInput = 16;
  static constexpr int kPreviousCategoryInput = 17;
  static constexpr int kSellInput = 20;
  static constexpr float kFreeplayStartDelay = 2.0f;
  // The information panel (layout pixels from the top left): the item's
  // description from kDescriptionY with room for four lines of the panel's
  // font, then the buy and the sell row with their key, text, price and
  // coin.
  static constexpr float kDescriptionY = 140.0f;
  // The item's name ends this far from the screen's left edge, 12 pixels
  // before the plate's border (which runs from 694 to 700).
  static constexpr float kNameRoomRight = 682.0f;
  static constexpr float kDescriptionWrapWidth = 540.0f;
  static constexpr float kBuyRowY = 425.0f;
  static constexpr float kSellRowY = 485.0f;
  // Where a row's text starts and where its amount (price or sell value)
  // ends.
  static constexpr float kRowTextX = 200.0f;
  static constexpr float kAmountX = 580.0f;
  // The glyphs of the accept and sell keys: one cell of a 512-pixel sheet.
  static constexpr float kIconSheetSize = 512.0f;
  // The price coins: drawn this size (of the 64-pixel coin), so that the two
  // rows' coins keep apart and stay inside the panel's lower edge.
  static constexpr float kCoinSize = 48.0f;

  VantelShop();
  ~VantelShop() override;

  // Menus by the order the shop keeps them; menuOf maps a category.
  VantelMenu primaryMenu, buggyMenu, ramMenu, secondaryMenu;
  VSmartPtr<VisBaseEntity_cl> previewBuggy;
  VantelShopItem* highlightedItem = nullptr;
  VantelStates::Enum categoryCycle[4] = {VantelStates::WeaponSelection,
                                         VantelStates::SecondaryWeaponSelection, VantelStates::RamSelection,
                                         VantelStates::BuggySelection};
  int cyclePosition = 0;
  PlayerNumber::Enum currentPlayer = PlayerNumber::Player1;
  hkvVec3 buggySpawnPosition{0, 0, 0};
  VSmartPtr<VantelShopMenuAnimController> shelf;
  VantelTexturePlane3D leftArrow, rightArrow;

  ShopRowText buyText{100}, sellText{100}, upgradeText{100}, fullyUpgradedText{100}, notEnoughGoldText{100},
      switchItemText{100};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> moneyText{100};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> infoPlate{50};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> buyCoin{100}, sellCoin{100}, moneyMeter{50};
  VantelInputImage<VantelGUIObjectAlphaBlenderPolicy> acceptIcon{100}, sellIcon{100};

  // The revert offer: shown in story mode while the loadout differs from
  // the copy of the last completed level.
  bool revertShown = false;
  VSmartPtr<RevertToPreviousGlobalStateAction> revertAction;
  // The revert button; only the shop moves it (between its two records).
  static constexpr int kRevertInput = 18;
  TorvalenGUIButton revertButton{100};
  int revertHiddenState = 0, revertShownState = 0;
  void showRevertButton(bool shown);

  float freeplayCountdown = kFreeplayStartDelay;
  bool freeplayStartPending = false;
  ShopKeeperLevelMenu* hub = nullptr;
  int localState = Closed;
  int previousLocalState = Away;

  void setLocalState(int state) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VantelMenu& menuOf(InventoryCategory::Enum category);
  void refresh();
  void switchPlayer(PlayerNumber::Enum player, bool doRefresh);
  void fillCategoryMenu(VantelMenu& menu, InventoryCategory::Enum category);
  void handleInput(float dt);
  void selectItem(VantelShopItem& item);
  void sellItem(VantelShopItem& item);
  void showItemInfo(VantelShopItem& item);
  void startFreeplayLevel();
  void startFreeplayLevelNetwork();
  void stepCategory(int direction);

  // The number of transactions that played a sound (read by tests).
  int transactionSounds = 0;

private:
  void fadeOutPanel();
  void layoutPanel();
  void grantFreeplayBudget();
  bool inputPressed(int index) const;
};

// Preview buggy helpers: every component off the object and its children,
// and particle effects among its children switched off.
void stripPreviewComponents(VisObject3D_cl* object);
void disableParticleGroups(VisObject3D_cl* object);
// The buggy's modules carry no wheels (the buggy's own wheel entities do,
// for its chassis): the preview gets the tyres' look from this prefab.
constexpr const char* kPreviewWheelsPrefab = "prefabs/buggy/wheels.vprefab";
void attachPreviewWheels(VisBaseEntity_cl* preview);
