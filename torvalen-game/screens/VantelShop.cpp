/*
 * Runs the shop in the shop-keeper hub. The global states select a local state through the slot
 * table. setLocalState fills the four category menus from the level's shop list, fades the info
 * panel, money count and category arrows in and out, and spawns a turning preview buggy. Each
 * VantelCallback2 tick feeds handleInput, which cycles categories and buys or sells the
 * highlighted item. Every purchase, sale or revert ends in refresh, which rewrites the gold count,
 * item displays, preview and info rows. In free play a countdown then starts the next level,
 * either locally or over the hub network.
 */
#include "screens/VantelShop.h"

#include <cstdio>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/input/VMousePC.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VisFont_cl.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/FrontEndScreen.h"
#include "screens/SharedMenuActions.h"
#include "screens/ShopHubLinks.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/WorldMapRules.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
// Does nothing without a name or a sound manager.
void playSound(const char* name) {
  if (name && VantelSoundManager::sGlobalManager)
    VantelSoundManager::GlobalManager().triggerSound(name, 1.0f, nullptr);
}

VantelStateMachine& states() {
  return VantelStateMachine::GlobalManager();
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

// Texture file of the current button sheet without one leading slash (two
// leading backslashes, a network path, are kept).
VString buttonSheetFile() {
  // Empty when no input texture has been used yet. A leading slash or backslash is dropped unless
  // a backslash follows it: "/gui/buttons.dds" becomes "gui/buttons.dds", while a path starting
  // with two backslashes stays whole.
  VTextureObject* sheet = VantelInputManager::sLastUsedInputTexture;
  if (!sheet)
    return "";
  const char* name = sheet->GetFilename();
  if (name && (name[0] == '/' || name[0] == '\\') && name[1] != '\\')
    ++name;
  return name ? name : "";
}

void placeText(VantelGUIObjectAlphaBlenderPolicy& t, float x, float y) {
  // Texts fade with the menus' blend time; x counts in absolute layout pixels and y from the top
  // edge.
  t.fadeTime = Vantel::MenuBlendTime;
  t.scaleWithResolution = true; // placed like the panel's images
  t.setRelativeXPos(ScreenEdge::Absolute, x);
  t.setRelativeYPos(ScreenEdge::Top, y);
}

// Every localized row starts on the buy row; the constructor moves the sell text to its own row
// afterwards.
void setUpLocalized(ShopRowText& t, int id) {
  t.setFont(VantelFont::Small);
  t.setStringID(VantelLocalizedStrings::Enum(id));
  placeText(t, VantelShop::kRowTextX, VantelShop::kBuyRowY);
}

const char* firstLine(const VantelMultilineString& text) {
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}
} // namespace

void ShopRowText::fit() {
  // Placed like the panel's images: the room shrinks with the screen while
  // the font is chosen by the screen's width.
  VisFont_cl* f = getFontObject();
  // Room is the span from the text's left edge to the amount column in screen pixels, less the
  // width of the amount with its leading space. For example, a text at 200 with the column at 560
  // and a factor of 0.5 gets 180 pixels before the amount is taken off.
  float room = (VantelShop::kAmountX - relativeX) * VantelScreenManager::sXResolutionFactor;
  VRectanglef beside;
  if (f && !amount.empty() && f->GetTextDimension((" " + amount).c_str(), beside))
    room -= beside.m_vMax.x - beside.m_vMin.x;
  FrontEndScreen::fitToRoom(*this, room);
  // Remembering the amount and font lets render refit only when one of them, or the layout,
  // changes.
  fittedAmount = amount;
  fittedFont = f;
}

void ShopRowText::render(IVRender2DInterface* renderer) {
  // Refits on the first frame after a new text, layout, amount or font, not on every frame.
  if (providerNeedsLayout() || isLayoutChanged() || amount != fittedAmount || getFontObject() != fittedFont)
    fit();
  VantelText::render(renderer);
}

void RevertToPreviousGlobalStateAction::executeAction() {
  if (players())
    players()->revertToPreviousGlobalState(player);
}

void VantelShopUpdateCurrentEquipmentAction::executeAction() {
  if (shop)
    shop->refresh();
}

// The shelf controller pairs each category with its menu, the same pairing menuOf and
// fillCategoryMenu use.
VantelShop::VantelShop() {
  shelf = new VantelShopMenuAnimController();
  shelf->menus[InventoryCategory::Weapons] = &primaryMenu;
  shelf->menus[InventoryCategory::Rams] = &ramMenu;
  shelf->menus[InventoryCategory::BuggyUpgrades] = &buggyMenu;
  shelf->menus[InventoryCategory::SecondaryWeapons] = &secondaryMenu;
  revertAction = new RevertToPreviousGlobalStateAction(PlayerNumber::Player1);
  revertButton.scaled = true;
  revertButton.selectSound = false; // its actions play the purchase sound
  revertButton.init(ButtonPlateType::MediumLeft, kRevertInput, VantelLocalizedStrings::Shop_RevertBuggy,
                    ScreenEdge::Right, ScreenEdge::Bottom);
  // The revert button hides in the Shop state and shows in the chill-out area; showRevertButton
  // picks between the two from refresh's check.
  revertHiddenState = revertButton.addState({S::Shop}, 800.0f, 110.0f, 0.0f, Vantel::MenuBlendTime, false);
  revertShownState =
      revertButton.addState({S::ChillOutArea}, 800.0f, 110.0f, 1.0f, Vantel::MenuBlendTime, true);
  revertButton.forceState(revertHiddenState);
  // Pressing the button reverts the player's global state, plays the purchase sound and refreshes
  // the shop.
  revertButton.addAction(revertAction);
  revertButton.addAction(new VantelTriggerSoundAction("audio/SFX/shop/shop_buy"));
  revertButton.addAction(new VantelShopUpdateCurrentEquipmentAction(this));

  const struct {
    VantelMenu* menu;
    S::Enum state;
  } menuStates[4] = {{&primaryMenu, S::WeaponSelection},
                     {&buggyMenu, S::BuggySelection},
                     {&ramMenu, S::RamSelection},
                     {&secondaryMenu, S::SecondaryWeaponSelection}};
  // Each menu is visible in the shop while its category state is set, and hidden again once the
  // quit message is set over it.
  for (const auto& m : menuStates) {
    m.menu->addMenuVisibleGlobalStateSlot({S::ShopKeeperLevel, S::Shop, m.state});
    m.menu->addMenuInVisibleGlobalStateSlot({S::ShopKeeperLevel, S::Shop, m.state, S::QuitMessage});
  }

  infoPlate.loadTexture("textures/gui/shop/shop_infoplate.dds");
  buyCoin.loadTexture("textures/gui/shop/shop_coin.dds");
  sellCoin.loadTexture("textures/gui/shop/shop_coin.dds");
  moneyMeter.loadTexture("textures/gui/shop/shop_moneymeter.dds");
  for (VantelImage<VantelGUIObjectAlphaBlenderPolicy>* image :
       {static_cast<VantelImage<VantelGUIObjectAlphaBlenderPolicy>*>(&infoPlate), &buyCoin, &sellCoin,
        &moneyMeter}) {
    image->scaleToScreen = true;
    // Loaded before it scales: to the screen of now.
    image->scaleToResolution();
  }
  // The icons show cells of the button sheet: accept (0, 0), sell (3, 0).
  // They load no picture of their own, so the panel's layout alone sizes
  // them: the image's own scaling takes the size of the picture it loaded,
  // none, and left them without their cells after a change of the
  // screen's size.
  for (auto [icon, u] : {std::pair{&acceptIcon, 0.0f}, std::pair{&sellIcon, 192.0f}}) {
    icon->width = icon->height = kIconSheetSize; // the button sheets are 512 x 512
    // u picks the cell's column on the sheet: 0 to 64 for accept and 192 to 256 for sell, both in
    // the top row.
    icon->uvRect[0] = u;
    icon->uvRect[1] = u + 64.0f;
    icon->uvRect[2] = 0.0f;
    icon->uvRect[3] = 64.0f;
  }
  // The layout runs once here and again on every resolution change.
  layoutPanel();

  setUpLocalized(buyText, 27);
  setUpLocalized(sellText, 330);
  placeText(sellText, kRowTextX, kSellRowY);
  setUpLocalized(upgradeText, 313);
  setUpLocalized(fullyUpgradedText, 314);
  setUpLocalized(notEnoughGoldText, 315);
  setUpLocalized(switchItemText, 507);
  moneyText.setFont(VantelFont::Small);
  moneyText.fadeTime = Vantel::MenuBlendTime;
  moneyText.scaleWithResolution = true;
  // Five of our font's digits are about 140 reference pixels wide: the count
  // starts far enough from the right edge to show its last digit whole.
  moneyText.setRelativeXPos(ScreenEdge::Right, 160);
  moneyText.setRelativeYPos(ScreenEdge::Top, 40);

  // The arrows take their texture from the current button sheet, each clipped to its own cell and
  // drawn three times larger. handleInput swaps in the last used input texture every frame. Both
  // arrows stay invisible until the shop state makes them show.
  const VString sheet = buttonSheetFile();
  leftArrow.setTextur(sheet.AsChar());
  leftArrow.setClipping(128, 192, 192, 256);
  leftArrow.setScale(3.0f);
  rightArrow.setTextur(sheet.AsChar());
  rightArrow.setClipping(192, 256, 192, 256);
  rightArrow.setScale(3.0f);
  leftArrow.setAlpha(0.0f);
  rightArrow.setAlpha(0.0f);

  const struct {
    VantelGlobalStates states;
    int local;
  } slots[] = {
      {{S::ShopKeeperLevel}, Closed},
      {{S::ShopKeeperLevel, S::Shop}, Opened},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning}, Closed},
      {{S::ShopKeeperLevel, S::Shop, S::WeaponSelection}, PrimaryShown},
      {{S::ShopKeeperLevel, S::Shop, S::BuggySelection}, BuggiesShown},
      {{S::ShopKeeperLevel, S::Shop, S::RamSelection}, RamsShown},
      {{S::ShopKeeperLevel, S::Shop, S::SecondaryWeaponSelection}, SecondaryShown},
      {{S::ShopKeeperLevel, S::Shop, S::QuitMessage}, QuitQuestion},
      {{S::ShopKeeperLevel, S::Shop, S::WeaponSelection, S::QuitMessage}, QuitQuestion},
      {{S::ShopKeeperLevel, S::Shop, S::BuggySelection, S::QuitMessage}, QuitQuestion},
      {{S::ShopKeeperLevel, S::Shop, S::RamSelection, S::QuitMessage}, QuitQuestion},
      {{S::ShopKeeperLevel, S::Shop, S::SecondaryWeaponSelection, S::QuitMessage}, QuitQuestion},
  };
  // Any global state set outside the table falls back to Away. The hub alone is Closed, and
  // Transitioning inside the shop also counts as closed. Any category with the quit message over
  // it is QuitQuestion.
  for (const auto& s : slots)
    addStateSlot(s.states, s.local, Away);
  setDefaultLocalState(Away);
  // Starts as Closed, not Away, so the first match to Away runs its clean-up while the first match
  // to Closed does nothing.
  localState = Closed;

  // All three callbacks reach OnHandleCallback: VantelCallback2 drives input, and the resolution
  // change re-lays the panel.
  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
}

VantelShop::~VantelShop() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
  // The shelf's items are released first, then the menu entries and the preview reference.
  if (shelf)
    shelf->releaseAll();
  primaryMenu.clearEntries();
  buggyMenu.clearEntries();
  ramMenu.clearEntries();
  secondaryMenu.clearEntries();
  previewBuggy = nullptr;
}

// Every element is placed in layout pixels that scale with the resolution; the money meter hangs
// from the right edge by half its reference width plus 120.
void VantelShop::layoutPanel() {
  auto place = [](VantelGUIObjectAlphaBlenderPolicy& o, ScreenEdge::Enum xe, float x, float y) {
    o.fadeTime = Vantel::MenuBlendTime;
    o.scaleWithResolution = true;
    o.setRelativeXPos(xe, x);
    o.setRelativeYPos(ScreenEdge::Top, y);
  };
  place(infoPlate, ScreenEdge::Absolute, 0, 0);
  place(buyCoin, ScreenEdge::Absolute, 585, kBuyRowY);
  place(sellCoin, ScreenEdge::Absolute, 585, kSellRowY);
  place(moneyMeter, ScreenEdge::Right, moneyMeter.referenceWidth * 0.5f + 120.0f, 20);
  place(acceptIcon, ScreenEdge::Absolute, 120, kBuyRowY - 5.0f);
  place(sellIcon, ScreenEdge::Absolute, 120, kSellRowY - 5.0f);
  // The glyphs shrink with the panel (their cell keeps its place on the
  // sheet), or they would cover the row's text on a smaller screen.
  for (auto* icon : {&acceptIcon, &sellIcon})
    icon->setSize(kIconSheetSize * VantelScreenManager::sXResolutionFactor,
                  kIconSheetSize * VantelScreenManager::sYResolutionFactor);
  // The coins shrink with the panel too; their rows are only 60 layout
  // pixels apart.
  for (auto* coin : {&buyCoin, &sellCoin}) {
    coin->referenceWidth = coin->referenceHeight = kCoinSize;
    coin->setSize(kCoinSize * VantelScreenManager::sXResolutionFactor,
                  kCoinSize * VantelScreenManager::sYResolutionFactor);
  }
}

// Weapons, and any category not listed, fall back to the primary menu.
VantelMenu& VantelShop::menuOf(InventoryCategory::Enum category) {
  switch (category) {
  case InventoryCategory::Rams:
    return ramMenu;
  case InventoryCategory::BuggyUpgrades:
    return buggyMenu;
  case InventoryCategory::SecondaryWeapons:
    return secondaryMenu;
  default:
    return primaryMenu;
  }
}

bool VantelShop::inputPressed(int index) const {
  VantelInputManager* input = VantelInputManager::sGlobalManager;
  if (!input)
    return false;
  // The shop's current player counts first; in network play the combined input of both players
  // also counts.
  if (input->getInputState(currentPlayer).getValue(index) != 0.0f)
    return true;
  return states().isStateSet(S::NetworkMultiplayer) &&
         input->getInputState(PlayerNumber::Both).getValue(index) != 0.0f;
}

void VantelShop::fillCategoryMenu(VantelMenu& menu, InventoryCategory::Enum category) {
  menu.clearEntries();
  // The highlight is dropped, since its item may be among the entries just cleared.
  highlightedItem = nullptr;
  VantelPlayerManager* pm = players();
  VantelInventoryManager* inventory = VantelInventoryManager::sGlobalManager;
  if (!pm || !inventory)
    return;
  const int level = pm->getCurrentLevelID();
  // A level without a shop list leaves the menu empty and logs a warning.
  if (level < 0 || level >= int(inventory->shopItemsPerLevel.size())) {
    Vision::Error.Warning("Shop: fuer Level %i gibt es keine Shopliste", level);
    return;
  }
  int column = 0, row = 0;
  for (const VantelInventoryShopItem& entry : inventory->getInventoryShopItemsForLevel(unsigned(level))) {
    ShopItemLevels levels;
    // Entries whose three upgrade levels do not all resolve, or whose first level belongs to
    // another category, are skipped.
    if (!levels.lookUp(*inventory, entry.level1, entry.level2, entry.level3))
      continue;
    if (levels.level1->category != category)
      continue;
    VSmartPtr<VantelShopItem> item = new VantelShopItem(this, levels);
    shelf->addItem(category, item);
    menu.addEntry(item, column, row);
    // Items fill a three-column grid row by row: the fourth item lands at column 0, row 1.
    if (++column > 2) {
      column = 0;
      ++row;
    }
  }
  menu.inputPlayer = currentPlayer;
  menu.setSelectedToFirstElement();
}

void VantelShop::stepCategory(int direction) {
  // Wraps both ways over four positions: a step back from 0 goes to 3, and a step forward from 3
  // goes to 0. The state machine then switches the category state, which reaches setLocalState
  // through the slots.
  cyclePosition = (cyclePosition + direction + 4) % 4;
  states().setState(categoryCycle[cyclePosition]);
}

void VantelShop::handleInput(float dt) {
  if (localState != QuitQuestion) {
    // Category steps wait while the shelf is blocked; next wins over previous when both are
    // pressed.
    if (inputPressed(kNextCategoryInput) && !shelf->isBlocked())
      stepCategory(1);
    else if (inputPressed(kPreviousCategoryInput) && !shelf->isBlocked())
      stepCategory(-1);
    if (inputPressed(kSellInput) && highlightedItem)
      sellItem(*highlightedItem);
    // Mouse rectangles are given in layout pixels and scaled like the panel, with the screen's Y
    // offset added. The sell row, for example, spans 120 to 750 across and runs from 5 above its
    // row's y to 45 below it.
    if (Vision::Mouse.IsLeftButtonPressed()) {
      auto clicked = [](float top, float left, float bottom, float right) {
        const float fx = VantelScreenManager::sXResolutionFactor,
                    fy = VantelScreenManager::sYResolutionFactor, oy = VantelScreenManager::sYOffset;
        return VantelHelper::hasMouseClickedRectangle(oy + top * fy, left * fx, oy + bottom * fy, right * fx);
      };
      if (highlightedItem && clicked(kSellRowY - 5.0f, 120, kSellRowY + 45.0f, 750))
        sellItem(*highlightedItem);
      if (highlightedItem && clicked(kBuyRowY - 5.0f, 120, kBuyRowY + 45.0f, 750))
        selectItem(*highlightedItem);
      if (leftArrow.hasMouseClickedTexturePlane())
        stepCategory(-1);
      if (rightArrow.hasMouseClickedTexturePlane())
        stepCategory(1);
    }
  }
  // The shelf keeps animating during the quit question, where navigation is off.
  shelf->update(dt);
  leftArrow.replaceTextureObject(VantelInputManager::sLastUsedInputTexture);
  rightArrow.replaceTextureObject(VantelInputManager::sLastUsedInputTexture);
}

void VantelShop::refresh() {
  VantelPlayerManager* pm = players();
  // Only an open shop updates money, items and preview; the item info below runs in any state.
  if (localState != Closed && localState != Away && pm) {
    char money[16];
    // Gold shows as at least five zero-padded digits: 42 becomes 00042.
    std::snprintf(money, sizeof(money), "%05i", pm->getPlayerGlobalState(currentPlayer).gold);
    moneyText.setText(money);
    for (auto& list : shelf->items)
      for (auto& item : list)
        item->updateDisplay(shelf->player);
    showRevertButton(pm->hasPreviousGlobalState(currentPlayer) && pm->getGameMode() == GameMode::Storymode);
    // Net type 2 always shows player 2; the switch skips its own refresh, since this call already
    // is one.
    if (HubNetwork::get().netType() == 2) {
      currentPlayer = PlayerNumber::Player2;
      switchPlayer(PlayerNumber::Player2, false);
    }
    hkvVec3 orientation(0, 0, 0);
    if (previewBuggy)
      orientation = previewBuggy->GetOrientation();
    // The preview is spawned anew on each refresh with the old one's orientation, so its turning
    // goes on across purchases. The old buggy is removed unless the spawn handed back the same
    // entity.
    VSmartPtr<VisBaseEntity_cl> fresh =
        pm->spawnPlayerBuggy(buggySpawnPosition, orientation, currentPlayer, false, false);
    if (previewBuggy && previewBuggy != fresh)
      previewBuggy->Remove();
    previewBuggy = fresh;
    if (previewBuggy) {
      // The preview loses its components and its emitters, its first child keyed "derizu" is
      // disposed, and the wheels prefab is hung on it.
      stripPreviewComponents(previewBuggy);
      disableParticleGroups(previewBuggy);
      for (int i = 0; i < previewBuggy->GetNumChildren(); ++i) {
        VisObject3D_cl* child = previewBuggy->GetChild(i);
        if (child && VString(child->GetObjectKey()) == "derizu") {
          child->DisposeObject();
          break;
        }
      }
      attachPreviewWheels(previewBuggy);
    }
  }
  if (highlightedItem)
    showItemInfo(*highlightedItem);
}

void VantelShop::showRevertButton(bool shown) {
  revertShown = shown;
  const int target = shown ? revertShownState : revertHiddenState;
  // Only a real change starts the button's transition, so repeated refreshes do not restart its
  // blend.
  if (revertButton.getCurrentState() != target)
    revertButton.goToState(target);
}

void VantelShop::switchPlayer(PlayerNumber::Enum player, bool doRefresh) {
  currentPlayer = player;
  for (VantelMenu* m : {&primaryMenu, &buggyMenu, &ramMenu, &secondaryMenu})
    m->inputPlayer = player;
  shelf->player = player;
  revertAction->player = player;
  // The revert button's player follows the switch only in net type 0.
  if (HubNetwork::get().netType() == 0)
    revertButton.player = player;
  if (doRefresh)
    refresh();
}

void VantelShop::showItemInfo(VantelShopItem& item) {
  for (VantelGUIObjectAlphaBlenderPolicy* o :
       {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&upgradeText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&buyText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&fullyUpgradedText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&notEnoughGoldText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&switchItemText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&buyCoin),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&sellCoin)})
    o->fadeOut();
  // Amounts are set before the closed check, so the rows are fitted with current prices even while
  // hidden.
  for (ShopRowText* t : {&buyText, &upgradeText, &fullyUpgradedText, &notEnoughGoldText, &switchItemText})
    t->setAmount(firstLine(item.priceText.text));
  sellText.setAmount(firstLine(item.sellValueText.text));
  VantelPlayerManager* pm = players();
  if (localState == Closed || !pm)
    return;
  const ShopItemLevels& l = item.levels;
  const VantelInventoryObject* shown = l.chooseDisplayedObject(*pm, currentPlayer);
  // The first matching case wins: switch, then upgrade, then buy, then fully upgraded; otherwise
  // the row reads not enough gold. The last two cases leave the accept icon at half alpha.
  if (l.canSwitch(*pm, currentPlayer)) {
    switchItemText.fadeIn();
    acceptIcon.fadeIn();
  } else if (l.canUpgrade(*pm, currentPlayer)) {
    upgradeText.fadeIn();
    acceptIcon.fadeIn();
    buyCoin.fadeIn();
  } else if (shown && pm->canBuyInventoryItem(currentPlayer, *shown)) {
    acceptIcon.fadeIn();
    buyText.fadeIn();
    buyCoin.fadeIn();
  } else if (l.isFullyUpgraded(*pm, currentPlayer)) {
    acceptIcon.fadeTo(0.5f);
    fullyUpgradedText.fadeIn();
  } else {
    acceptIcon.fadeTo(0.5f);
    notEnoughGoldText.fadeIn();
    buyCoin.fadeIn();
  }
  // Selling is offered at full alpha only when the player owns a level of the item; otherwise the
  // sell row and icon show at half alpha and the sell coin stays out.
  if (l.ownsAnyLevel(*pm, currentPlayer)) {
    sellText.fadeIn();
    sellIcon.fadeIn();
    sellCoin.fadeIn();
  } else {
    sellText.fadeTo(0.5f);
    sellIcon.fadeTo(0.5f);
  }
}

void VantelShop::selectItem(VantelShopItem& item) {
  VantelPlayerManager* pm = players();
  if (!pm)
    return;
  const ShopItemLevels::Outcome outcome = item.levels.select(*pm, currentPlayer);
  // When nothing happened there is no sound, no count and no refresh.
  if (outcome == ShopItemLevels::Outcome::Nothing)
    return;
  playSound(ShopItemLevels::soundOf(outcome));
  // Counts the sounds played for purchases and sales.
  ++transactionSounds;
  refresh();
}

void VantelShop::sellItem(VantelShopItem& item) {
  VantelPlayerManager* pm = players();
  if (!pm)
    return;
  const ShopItemLevels::Outcome outcome = item.levels.sell(*pm, currentPlayer);
  if (outcome == ShopItemLevels::Outcome::Nothing)
    return;
  playSound(ShopItemLevels::soundOf(outcome));
  ++transactionSounds;
  refresh();
}

void VantelShop::fadeOutPanel() {
  for (VantelGUIObjectAlphaBlenderPolicy* o :
       {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&infoPlate),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&buyCoin),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&sellCoin),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&acceptIcon),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&sellIcon),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&buyText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&sellText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&upgradeText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&fullyUpgradedText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&notEnoughGoldText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&switchItemText),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&moneyMeter),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&moneyText)})
    o->fadeOut();
}

void VantelShop::grantFreeplayBudget() {
  VantelPlayerManager* pm = players();
  if (!pm)
    return;
  const int level = pm->getCurrentLevelID();
  // Every opening of the shop starts the level's loadout afresh: gold won
  // in a level left for the shop does not stay.
  pm->resetGlobalState();
  const VantelLevelDescription* description =
      VantelLevelInfoManager::sGlobalManager
          ? WorldMapRules::findLevel(VantelLevelInfoManager::GlobalManager(), level)
          : nullptr;
  // An unknown level leaves both players with whatever the reset gave them.
  if (!description) {
    Vision::Error.Warning("Shop: Level %i ist unbekannt, kein Goldbudget fuer das freie Spiel", level);
    return;
  }
  // Both player slots get the level's gold budget.
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    PlayerGlobalState s = pm->getPlayerGlobalState(p);
    s.gold = description->goldBudget;
    pm->setPlayerGlobalState(p, s);
  }
}

void VantelShop::setLocalState(int state) {
  if (state == localState)
    return;
  // The previous state matters to Closed, which plays the close sound only when coming from inside
  // the shop, not from Away.
  const int previous = localState;
  localState = state;
  previousLocalState = previous;
  auto fadeInCommon = [&] {
    for (VantelGUIObjectAlphaBlenderPolicy* o : {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&infoPlate),
                                                 static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&buyCoin),
                                                 static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&sellCoin),
                                                 static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&moneyMeter),
                                                 static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&moneyText)})
      o->fadeIn();
  };
  switch (state) {
  case Opened: {
    // The shelf is emptied before the four fills, since each fill adds its items to the shelf.
    shelf->clearItems();
    fillCategoryMenu(primaryMenu, InventoryCategory::Weapons);
    fillCategoryMenu(buggyMenu, InventoryCategory::BuggyUpgrades);
    fillCategoryMenu(ramMenu, InventoryCategory::Rams);
    fillCategoryMenu(secondaryMenu, InventoryCategory::SecondaryWeapons);
    fadeInCommon();
    shelf->openShop();
    playSound("audio/SFX/shop/shop_open");
    // The preview spawn point and the arrow poses come from entities of the hub scene; a missing
    // entity keeps the earlier value.
    if (VisBaseEntity_cl* spawn = Vision::Game.SearchEntity("buggy_spawnpos"))
      buggySpawnPosition = spawn->GetPosition();
    for (auto [plane, key] :
         {std::pair{&rightArrow, "icon_category_right"}, std::pair{&leftArrow, "icon_category_left"}}) {
      if (VisBaseEntity_cl* e = Vision::Game.SearchEntity(key)) {
        plane->setPosition(e->GetPosition());
        plane->setOrientation(e->GetOrientation());
      }
      plane->setAlpha(1.0f);
    }
    // Opening always starts at the first category and cancels any pending free-play start, with
    // the countdown reset.
    cyclePosition = 0;
    freeplayStartPending = false;
    freeplayCountdown = kFreeplayStartDelay;
    states().setState(categoryCycle[0]);
    // The free-play budget is granted before refresh, so the money count shows it at once.
    if (players() && players()->getGameMode() == GameMode::Freeplay)
      grantFreeplayBudget();
    refresh();
    break;
  }
  case PrimaryShown:
  case BuggiesShown:
  case RamsShown:
  case SecondaryShown: {
    // Indexed by the local state's value, so its order must match the enum's.
    static const InventoryCategory::Enum categories[5] = {
        InventoryCategory::Weapons, InventoryCategory::Weapons, InventoryCategory::BuggyUpgrades,
        InventoryCategory::Rams, InventoryCategory::SecondaryWeapons};
    shelf->switchCategory(categories[state]);
    leftArrow.setAlpha(1.0f);
    rightArrow.setAlpha(1.0f);
    fadeInCommon();
    break;
  }
  case Closed:
    fadeOutPanel();
    leftArrow.setAlpha(1.0f);
    rightArrow.setAlpha(1.0f);
    showRevertButton(false);
    shelf->closeShop();
    // Entering the hub from Away stays silent.
    if (previous != Away)
      playSound("audio/SFX/shop/shop_close");
    break;
  case Away:
    // Away releases everything the shop built; the next Opened refills it.
    shelf->releaseAll();
    for (VantelMenu* m : {&primaryMenu, &buggyMenu, &ramMenu, &secondaryMenu})
      m->clearEntries();
    previewBuggy = nullptr;
    highlightedItem = nullptr;
    fadeOutPanel();
    leftArrow.setAlpha(0.0f);
    rightArrow.setAlpha(0.0f);
    showRevertButton(false);
    break;
  case QuitQuestion:
    fadeOutPanel();
    // The shelf's input stays blocked while the hub shows its quit box.
    shelf->blockInput();
    if (hub)
      hub->prepareQuitBox();
    break;
  default:
    break;
  }
}

void VantelShop::startFreeplayLevel() {
  VantelStateMachine& sm = states();
  // The hub's layers and state are cleared before the level's states are set.
  sm.unSetLayer(VantelStateLayer::ShopCategoryLayer);
  sm.unSetLayer(VantelStateLayer::ShopKeeperLevelLayer);
  sm.unSetState(S::ShopKeeperLevel);
  const VantelLevelDescription* level =
      players() && VantelLevelInfoManager::sGlobalManager
          ? WorldMapRules::findLevel(VantelLevelInfoManager::GlobalManager(), players()->getCurrentLevelID())
          : nullptr;
  // A level with a cutscene before it loads into that cutscene. Any other level loads in game with
  // PressStart, which the loading screen's continue button clears.
  if (level && level->cutsceneBeforeId != 0)
    sm.setStates({S::Cutscene, S::Loading, S::CutsceneBeforeLevel});
  else
    sm.setStates({S::InGame, S::PressStart, S::Loading});
}

void VantelShop::startFreeplayLevelNetwork() {
  HubNetwork& net = HubNetwork::get();
  VantelStateMachine& sm = states();
  // Net type 1 first announces player 1 as ready and returns. Only once
  // NetworkSessionReadyForNextLevel is set does it send player 1's state and start the level.
  if (net.netType() == 1) {
    if (!sm.isStateSet(S::NetworkSessionReadyForNextLevel)) {
      if (hub)
        hub->announceReady(PlayerNumber::Player1);
      net.sendReadyToStartLevelMessage(true);
      return;
    }
    net.sendPlayerGlobalstate(PlayerNumber::Player1);
    const int id = players() ? players()->getCurrentLevelID() : 0;
    const VantelLevelDescription* level =
        VantelLevelInfoManager::sGlobalManager
            ? WorldMapRules::findLevel(VantelLevelInfoManager::GlobalManager(), id)
            : nullptr;
    // The starting level goes through the intro cutscene, and a type 2 level starts as a boss
    // fight. A level with a cutscene before it starts with that cutscene, and any other level
    // starts in game. Every case keeps Multiplayer, NetworkMultiplayer and Freeplay set.
    if (level && id == VantelLevelInfoManager::GlobalManager().getStartingLevelID()) {
      sm.resetStates({S::Multiplayer, S::Loading, S::NetworkMultiplayer, S::IntroCutscene, S::Freeplay});
      net.sendStartNextLevel();
    } else if (level && level->isLevelType2) {
      sm.resetStates(
          {S::InGame, S::Multiplayer, S::BossFight, S::Loading, S::NetworkMultiplayer, S::Freeplay});
      net.sendStartNextLevel();
    } else if (level && level->cutsceneBeforeId != 0) {
      sm.resetStates({S::Cutscene, S::Multiplayer, S::Loading, S::NetworkMultiplayer, S::CutsceneBeforeLevel,
                      S::Freeplay});
      net.sendStartCutsceneBeforeLevel();
    } else {
      sm.resetStates({S::InGame, S::Multiplayer, S::Loading, S::NetworkMultiplayer, S::Freeplay});
      net.sendStartNextLevel();
    }
  } else {
    // Other net types only announce player 2 as ready and send its state.
    if (hub)
      hub->announceReady(PlayerNumber::Player2);
    net.sendReadyToStartLevelMessage(true);
    net.sendPlayerGlobalstate(PlayerNumber::Player2);
  }
}

void VantelShop::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // A resolution change only re-lays the panel and does not advance time.
  if (data && data->m_pSender == &Vantel::VantelResolutionChanged) {
    layoutPanel();
    return;
  }
  const float dt = Vantel::frameTime();
  // Input is read only on VantelCallback2 while the shop is open. The preview turn and the
  // free-play countdown advance by the frame time on the other callbacks too, including the
  // scene-loaded one.
  if (data && data->m_pSender == &Vantel::VantelCallback2 && localState != Closed && localState != Away)
    handleInput(dt);
  if (previewBuggy)
    previewBuggy->IncOrientation(hkvVec3(dt * 45.0f, 0, 0));
  if (players() && players()->getGameMode() == GameMode::Freeplay && freeplayStartPending) {
    freeplayCountdown -= dt;
    // Once the countdown runs out, net types 1 and 2 take the network path and any other type the
    // local one; the pending start is then cleared.
    if (freeplayCountdown <= 0.0f) {
      const int net = HubNetwork::get().netType();
      if (net == 1 || net == 2)
        startFreeplayLevelNetwork();
      else
        startFreeplayLevel();
      freeplayStartPending = false;
    }
  }
}

void attachPreviewWheels(VisBaseEntity_cl* preview) {
  if (!preview)
    return;
  // The wheels prefab spawns at the preview's position and orientation. Only its top-level
  // instances are attached, so nested ones keep their own parents.
  VPrefabInstanceInfo info;
  info.m_vInstancePos = preview->GetPosition();
  info.m_vInstanceEuler = preview->GetOrientation();
  if (!Vantel::spawnPrefabFile(info, kPreviewWheelsPrefab)) {
    Vision::Error.Warning("Shop: die Raeder der Vorschau fehlen (%s)", kPreviewWheelsPrefab);
    return;
  }
  for (VisObject3D_cl* tyre : info.m_Instances)
    if (tyre && !tyre->GetParent())
      tyre->AttachToParent(preview);
}

void stripPreviewComponents(VisObject3D_cl* object) {
  if (!object)
    return;
  // Removes the object's own components, then each child's, recursively.
  object->RemoveAllComponents();
  for (int i = 0; i < object->GetNumChildren(); ++i)
    stripPreviewComponents(object->GetChild(i));
}

void disableParticleGroups(VisObject3D_cl* object) {
  if (!object)
    return;
  // Particle effects get intensity 0 and their children are not searched; any other object is
  // searched through its children.
  if (object->IsOfType(VisParticleEffect_cl::GetClassTypeId())) {
    // Emits nothing more; a particle effect is not searched further.
    static_cast<VisParticleEffect_cl*>(object)->SetIntensity(0.0f);
    return;
  }
  for (int i = 0; i < object->GetNumChildren(); ++i)
    disableParticleGroups(object->GetChild(i));
}
