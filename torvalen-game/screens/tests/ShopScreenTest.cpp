// The garage shop inside the shop hub, driven through its input like a
// player: buying, selling, upgrading, refused purchases, reverting, the free
// play gold budget, and a shelf whose animation events do not come.
#include "HubRun.h"

#include <cmath>

#include "engine/input/VInputBackendVirtual.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/VBoundingBox.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/VantelMenuCameraSystem.h"

namespace {
using S = VantelStates;
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class ShopScreen : public HubRun {
protected:
  VantelShop& shop() { return hub->shop; }
  // The primary-weapon entry of an inventory id (level 1), or null.
  VantelShopItem* entryOf(unsigned level1) {
    for (auto& item : shop().shelf->items[InventoryCategory::Weapons])
      if (item->levels.level1 && item->levels.level1->id == level1)
        return item.GetPtr();
    return nullptr;
  }
  void highlight(VantelShopItem* item) {
    shop().primaryMenu.setSelectedEntry(item);
    frames(40); // a scroll of the shelf may run
  }
  int price(unsigned id) { return VantelInventoryManager::GlobalManager().getInventoryObject(id).price; }
};
} // namespace

TEST_F(ShopScreen, OpensOnPrimaryWeaponsWithTheShelfFree) {
  enterShop();
  EXPECT_EQ(shop().localState, VantelShop::PrimaryShown);
  EXPECT_TRUE(sm().isStateSet(S::WeaponSelection));
  EXPECT_FALSE(shop().shelf->isBlocked());
  EXPECT_TRUE(shop().primaryMenu.isShown());
  EXPECT_NE(shop().highlightedItem, nullptr);
  EXPECT_FALSE(shop().shelf->items[InventoryCategory::Weapons].empty());
  EXPECT_EQ(shop().shelf->currentCategory, InventoryCategory::Weapons);
  EXPECT_EQ(std::string(shop().moneyText.text.getLine(0)), "00000");
  // The category keys step primary -> secondary -> rams -> buggies.
  for (S::Enum next : {S::SecondaryWeaponSelection, S::RamSelection, S::BuggySelection, S::WeaponSelection}) {
    press(VantelShop::kNextCategoryInput);
    frames(70);
    EXPECT_TRUE(sm().isStateSet(next)) << next;
    EXPECT_FALSE(shop().shelf->isBlocked()) << next;
  }
}

// The category name stands on the wheel while the shop is open and goes
// with it: the hub's camera looks at the closed shop, and a name left there
// floated over the hub.
TEST_F(ShopScreen, TheCategoryNameGoesWithTheShop) {
  auto onWheel = [&] {
    int n = 0;
    for (auto& name : shop().shelf->categoryNames)
      if (name && name->GetPosition().z > -500.0f)
        ++n;
    return n;
  };
  enterShop();
  press(VantelShop::kNextCategoryInput);
  frames(70);
  EXPECT_GE(onWheel(), 1);
  leaveShop();
  EXPECT_EQ(onWheel(), 0);
  enterShop();
  EXPECT_GE(onWheel(), 1);
}

TEST_F(ShopScreen, BuyUpgradeSellRevertAndNotEnoughGold) {
  constexpr unsigned kLizzie1 = 12, kLizzie2 = 13;
  pm().setCurrentLevelID(5); // a shop that offers the item
  const PlayerGlobalState start = pm().getPlayerGlobalState(P1);
  pm().setPlayerPreviousGlobalState(P1, start);
  enterShop();
  VantelShopItem* lizzie = entryOf(kLizzie1);
  ASSERT_NE(lizzie, nullptr);
  highlight(lizzie);
  ASSERT_EQ(shop().highlightedItem, lizzie);

  // Not enough gold: nothing changes, no sound, the panel says so.
  setGold(price(kLizzie1) - 1);
  shop().refresh();
  press(InputActions::AcceptPressed);
  EXPECT_EQ(gold(), price(kLizzie1) - 1);
  EXPECT_EQ(shop().transactionSounds, 0);
  frames(40);
  EXPECT_GT(shop().notEnoughGoldText.getAlpha(), 0.9f);
  EXPECT_FALSE(lizzie->iconWhite);

  // Buy.
  setGold(price(kLizzie1) + price(kLizzie2));
  press(InputActions::AcceptPressed);
  EXPECT_EQ(gold(), price(kLizzie2));
  EXPECT_EQ(pm().getPlayerGlobalState(P1).primaryWeaponId, kLizzie1);
  EXPECT_EQ(shop().transactionSounds, 1);
  EXPECT_TRUE(shop().revertShown); // story mode, the loadout changed
  EXPECT_EQ(lizzie->displayed->id, kLizzie2);

  // Upgrade with exactly the gold for level 2.
  press(InputActions::AcceptPressed);
  EXPECT_EQ(gold(), 0);
  EXPECT_TRUE(pm().doesPlayerOwnItem(P1, kLizzie2));
  EXPECT_FALSE(pm().doesPlayerOwnItem(P1, kLizzie1));
  EXPECT_EQ(shop().transactionSounds, 2);

  // Sell (downgrade): three quarters of level 2's own price.
  press(VantelShop::kSellInput);
  EXPECT_EQ(gold(), int(float(price(kLizzie2)) * 0.75f));
  EXPECT_TRUE(pm().doesPlayerOwnItem(P1, kLizzie1));
  EXPECT_EQ(shop().transactionSounds, 3);
  EXPECT_EQ(std::string(shop().moneyText.text.getLine(0)).size(), 5u);

  // The revert button: back to the copy of the last completed level.
  EXPECT_TRUE(shop().revertButton.isPressable());
  press(VantelShop::kRevertInput);
  EXPECT_EQ(pm().getPlayerGlobalState(P1), start);
  EXPECT_FALSE(shop().revertShown);
  EXPECT_FALSE(shop().revertButton.getState(shop().revertButton.getCurrentState()).active);
}

TEST_F(ShopScreen, SellingWhatIsNotOwnedPlaysNothing) {
  pm().setCurrentLevelID(5);
  enterShop();
  VantelShopItem* lizzie = entryOf(12);
  ASSERT_NE(lizzie, nullptr);
  highlight(lizzie);
  const PlayerGlobalState before = pm().getPlayerGlobalState(P1);
  press(VantelShop::kSellInput);
  EXPECT_EQ(pm().getPlayerGlobalState(P1), before);
  EXPECT_EQ(shop().transactionSounds, 0);
}

// Free play hands out the level's budget whenever the shop opens: the way
// back from a level (the pause menu's back to the shop) keeps neither the
// purchases nor the gold won in the level.
TEST_F(ShopScreen, FreeplayShopAlwaysOpensWithTheLevelsBudget) {
  pm().setGameMode(GameMode::Freeplay);
  pm().setCurrentLevelID(5);
  const int budget = VantelLevelInfoManager::GlobalManager().getLevelDescription(5).goldBudget;
  ASSERT_GT(budget, price(12));
  enterShop();
  EXPECT_EQ(gold(P1), budget);
  EXPECT_EQ(gold(P2), budget);
  VantelShopItem* lizzie = entryOf(12);
  ASSERT_NE(lizzie, nullptr);
  highlight(lizzie);
  press(InputActions::AcceptPressed);
  ASSERT_EQ(gold(P1), budget - price(12));

  // The level is played and left with gold won in it.
  sm().resetStates({S::InGame, S::Freeplay});
  frames(3);
  setGold(budget - price(12) + 700);
  setGold(900, P2);
  // Back to the shop: the hub opens the shop by itself once it is loaded.
  sm().resetStates({S::ShopKeeperLevel, S::ChillOutArea, S::NetworkSessionAutostartShop, S::Freeplay});
  frames(170);
  EXPECT_EQ(shop().localState, VantelShop::PrimaryShown);
  EXPECT_EQ(gold(P1), budget);
  EXPECT_EQ(gold(P2), budget);
  EXPECT_FALSE(pm().doesPlayerOwnItem(P1, 12));
}

TEST_F(ShopScreen, ShelfWithoutItsEntityNeverBlocks) {
  Vision::Game.SearchEntity("shelf")->Remove();
  frames(1);
  ASSERT_EQ(Vision::Game.SearchEntity("shelf"), nullptr);
  enterShop();
  EXPECT_FALSE(shop().shelf->isBlocked());
  press(VantelShop::kNextCategoryInput);
  EXPECT_TRUE(sm().isStateSet(S::SecondaryWeaponSelection));
  frames(1);
  EXPECT_FALSE(shop().shelf->isBlocked()); // no animation, no wait
  EXPECT_EQ(shop().shelf->currentCategory, InventoryCategory::SecondaryWeapons);
}

TEST_F(ShopScreen, ShelfWhoseEventIsLostUnblocksAfterTheWatchdog) {
  enterShop();
  press(VantelShop::kNextCategoryInput);
  frames(1);
  ASSERT_TRUE(shop().shelf->isBlocked());
  ASSERT_NE(shop().shelf->flipControl, nullptr);
  // The engine loses the flip's end event.
  shop().shelf->flipControl->GetEventList()->RemoveAllEvents();
  const float left = shop().shelf->pendingLimit - shop().shelf->pendingTime;
  ASSERT_GT(left, 0.2f);
  frames(int(left * 60.0f) - 5);
  EXPECT_TRUE(shop().shelf->isBlocked()); // the animation may still be ending
  EXPECT_TRUE(shop().primaryMenu.isInputBlocked());
  frames(10);
  EXPECT_FALSE(shop().shelf->isBlocked());
  EXPECT_FALSE(shop().secondaryMenu.isInputBlocked());
  EXPECT_TRUE(capture.saw("Regalanimation"));
  // The shelf works on afterwards.
  press(VantelShop::kNextCategoryInput);
  frames(70);
  EXPECT_TRUE(sm().isStateSet(S::RamSelection));
  EXPECT_FALSE(shop().shelf->isBlocked());
}

TEST_F(ShopScreen, CategoryNamesInAnyScriptAreScaledWhole) {
  VantelStringLocalizationManager::GlobalManager().updateLocalizedString(VantelLocalizedStrings::Enum(420),
                                                                         "Оружие первое", true);
  enterShop();
  VisMeshBufferObject_cl* name = shop().shelf->categoryNames[InventoryCategory::Weapons];
  ASSERT_NE(name, nullptr);
  VisMeshBuffer_cl* mesh = name->GetMeshBuffer(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_GT(mesh->GetVertexCount(), 0);
  // Every glyph vertex shrank to the sign's size (unscaled text spans
  // hundreds of units).
  const hkvVec3 size = shop().shelf->categoryNameOffsets[InventoryCategory::Weapons];
  EXPECT_GT(size.x + size.y + size.z, 0.0f);
  const VSimpleVertex* v = mesh->GetVertices().data();
  for (int i = 0; i < mesh->GetVertexCount(); ++i)
    ASSERT_LT(std::fabs(v[i].pos.x) + std::fabs(v[i].pos.y) + std::fabs(v[i].pos.z), 10.0f) << i;
  VantelStringLocalizationManager::GlobalManager().clearCache();
}

TEST(ShelfSlots, CellsMapToSlotsOfTheirFaceAndFramesStayOnTheShelf) {
  struct Case {
    int row, column, firstRow, base, slot, clamped;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},  {3, 2, 0, 0, 11, 11},  {4, 0, 0, 0, -1, 12},  {1, 1, 1, 0, 1, 1},
      {0, 0, 1, 0, -1, 0}, {0, 0, 0, 12, 12, 12}, {3, 2, 0, 12, 23, 23}, {9, 2, 0, 12, -1, 23},
      {0, 3, 0, 0, -1, 3}, {0, -1, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VantelShopMenuAnimController::slotOf(c.row, c.column, c.firstRow, c.base), c.slot)
        << c.row << "," << c.column << " first " << c.firstRow << " base " << c.base;
    EXPECT_EQ(VantelShopMenuAnimController::clampedSlot(c.row, c.column, c.firstRow, c.base), c.clamped)
        << c.row << "," << c.column;
  }
  EXPECT_EQ(VantelShopMenuAnimController::countCharacters("Waffen"), 6);
  EXPECT_EQ(VantelShopMenuAnimController::countCharacters("Оружие"), 6);
  EXPECT_EQ(VantelShopMenuAnimController::countCharacters("武器"), 2);
  EXPECT_EQ(VantelShopMenuAnimController::countCharacters(""), 0);
}

// A category with more rows than the shelf shows: a click on the shelf's
// down arrow scrolls it a row down (taking the selection along from the top
// row), a click on the up arrow scrolls it back up.
TEST_F(ShopScreen, ClickingTheShelfArrowsScrolls) {
  pm().setCurrentLevelID(30); // every primary weapon is offered there
  enterShop();
  ASSERT_GT(shop().shelf->items[InventoryCategory::Weapons].size(), 9u);
  ASSERT_TRUE(shop().shelf->scrollDoorOpen);
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisBaseEntity_cl* camPos = Vision::Game.SearchEntity("CamPos_garage");
  ASSERT_NE(camPos, nullptr);
  context->GetCamera()->SetPosition(camPos->GetPosition());
  context->GetCamera()->SetRotationMatrix(camPos->GetRotationMatrix());
  VInputBackendVirtual& input = VInputService::virtualInput();
  auto clickOn = [&](VisBaseEntity_cl* arrow) {
    VBoundingBox box;
    ASSERT_TRUE(arrow->GetWorldBoundingBox(box));
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(context->Project2D(box.getCenter(), x, y));
    input.moveMouseTo(x, y);
    frames(2);
    input.setMouseButton(31, true);
    frames(2);
    input.setMouseButton(31, false);
    frames(90); // the scroll animation
  };
  VantelInputManager::GlobalManager().inputBlocked = false;
  ASSERT_EQ(shop().shelf->selectedRow, 0);
  clickOn(shop().shelf->arrowDown);
  EXPECT_EQ(shop().shelf->firstVisibleRow, 1);
  EXPECT_EQ(shop().shelf->selectedRow, 1);
  EXPECT_FALSE(shop().shelf->isBlocked());
  clickOn(shop().shelf->arrowUp);
  EXPECT_EQ(shop().shelf->firstVisibleRow, 0);
  EXPECT_FALSE(shop().shelf->isBlocked());
  input.moveMouseTo(0.0f, 0.0f);
  frames(1);
  VantelInputManager::GlobalManager().inputBlocked = true;
}

// The category arrows beside the shelf, clicked where the garage's camera
// shows them (the camera flown there by the game's menu camera): a click on
// the right one turns the wheel to the next category, one on the left one
// to the one before, round from the first to the last; a button held down
// steps once.
TEST_F(ShopScreen, ClickingTheCategoryArrowsStepsTheCategory) {
  VantelCameraManager& cameras = VantelCameraManager::GlobalManager();
  const CameraType::Enum cameraBefore = cameras.getCurrentCameraType();
  VantelMenuCameraSystem camera;
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished); // the camera's poses
  enterShop();
  ASSERT_EQ(shop().localState, VantelShop::PrimaryShown);
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisBaseEntity_cl* pose = Vision::Game.SearchEntity(VantelMenuCameraSystem::GarageEntityKey);
  ASSERT_NE(pose, nullptr);
  ASSERT_LT((context->GetCamera()->GetPosition() - pose->GetPosition()).getLength(), 0.01f);
  VInputBackendVirtual& input = VInputService::virtualInput();
  VantelInputManager::GlobalManager().inputBlocked = false;
  auto clickOn = [&](const VantelTexturePlane3D& arrow) {
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(context->Project2D(arrow.getPosition(), x, y));
    input.moveMouseTo(x, y);
    frames(2);
    input.setMouseButton(31, true);
    frames(10);
    input.setMouseButton(31, false);
    for (int i = 0; i < 300 && shop().shelf->isBlocked(); ++i)
      frames(1); // the shelf's flip
  };
  struct Click {
    const VantelTexturePlane3D& arrow;
    int shown;
    S::Enum state;
  };
  for (const Click& click :
       {Click{shop().rightArrow, VantelShop::SecondaryShown, S::SecondaryWeaponSelection},
        Click{shop().rightArrow, VantelShop::RamsShown, S::RamSelection},
        Click{shop().leftArrow, VantelShop::SecondaryShown, S::SecondaryWeaponSelection},
        Click{shop().leftArrow, VantelShop::PrimaryShown, S::WeaponSelection},
        Click{shop().leftArrow, VantelShop::BuggiesShown, S::BuggySelection}}) {
    clickOn(click.arrow);
    EXPECT_EQ(shop().localState, click.shown);
    EXPECT_TRUE(sm().isStateSet(click.state)) << click.state;
    EXPECT_FALSE(shop().shelf->isBlocked());
  }
  input.moveMouseTo(0.0f, 0.0f);
  frames(1);
  VantelInputManager::GlobalManager().inputBlocked = true;
  cameras.activateCamera(cameraBefore);
}

// The highlighted item's name fits the plate's room however the language
// or the screen's size changes while it shows (each time in the name's font
// of that size), and a name that fits keeps its font's size.
TEST_F(ShopScreen, TheItemsNameFitsThePlateWhileTheLanguageOrTheSizeChanges) {
  constexpr unsigned kTornado1 = 33, kTornado2 = 34;
  pm().setCurrentLevelID(33); // every item is offered
  PlayerGlobalState loadout = pm().getPlayerGlobalState(P1);
  loadout.ownedItemIds.push_back(kTornado2); // the shelf shows its third level
  pm().setPlayerGlobalState(P1, loadout);
  enterShop();
  VantelShopItem* tornado = entryOf(kTornado1);
  VantelShopItem* first = entryOf(9);
  ASSERT_TRUE(tornado && first);
  VantelStringLocalizationManager& texts = VantelStringLocalizationManager::GlobalManager();
  const VantelLanguages::Enum before = texts.getCurrentLanguage();
  const int width = Vision::Video.GetXRes(), height = Vision::Video.GetYRes();
  struct View {
    VantelLanguages::Enum language;
    int width, height;
  };
  for (VantelShopItem* item : {tornado, first}) {
    highlight(item);
    ASSERT_EQ(shop().highlightedItem, item);
    for (const View& v :
         {View{VantelLanguages::English, 1920, 1080}, View{VantelLanguages::German, 1920, 1080},
          View{VantelLanguages::German, 1024, 576}, View{VantelLanguages::English, 1280, 720},
          View{VantelLanguages::German, 1680, 1050}}) {
      SCOPED_TRACE(testing::Message() << "language " << int(v.language) << " at " << v.width);
      texts.changeLanguage(v.language);
      ASSERT_TRUE(Vision::Video.ChangeScreenResolution(v.width, v.height, 0));
      Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
      frames(2);
      auto& name = item->nameText;
      ASSERT_GT(name.getAlpha(), 0.9f);
      name.updateLayout(); // the name as last drawn, in the font of now
      const float right = name.getDrawX() + name.getLineWidth(0) * name.getDrawScale();
      const float room = VantelShop::kNameRoomRight * VantelScreenManager::sXResolutionFactor;
      EXPECT_LE(right, room + 0.5f) << name.getLineWidth(0) << " at scale " << name.getDrawScale();
      if (item == tornado)
        EXPECT_LT(name.getDrawScale(), 1.0f); // "Blastermaster Tornado III" is too wide at every size
      else
        EXPECT_EQ(name.getDrawScale(), 1.0f);
    }
  }
  texts.changeLanguage(before);
  ASSERT_TRUE(Vision::Video.ChangeScreenResolution(width, height, 0));
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
}

// Every item's description, in English and in German, ends above the buy
// row of the information panel, the rows' key glyphs end before their
// texts begin and the two price coins neither touch nor cross the panel's
// edge (at 1280 x 720, where the panel is smallest).
TEST_F(ShopScreen, TheInformationPanelsTextsDoNotOverlap) {
  pm().setCurrentLevelID(33); // every item is offered
  enterShop();
  VantelStringLocalizationManager& texts = VantelStringLocalizationManager::GlobalManager();
  const VantelLanguages::Enum before = texts.getCurrentLanguage();
  const float buyTop = shop().buyText.getDrawY();
  for (VantelLanguages::Enum language : {VantelLanguages::English, VantelLanguages::German}) {
    texts.changeLanguage(language);
    for (auto& list : shop().shelf->items)
      for (auto& item : list)
        for (const VantelInventoryObject* level : {item->levels.level1, item->levels.level2, item->levels.level3}) {
          if (!level)
            continue;
          auto& description = item->descriptionText;
          description.setStringID(VantelLocalizedStrings::Enum(level->descriptionStringID));
          description.updateLayout();
          const float bottom =
              description.getDrawY() + float(description.getDrawnLineCount()) * description.lineHeight;
          EXPECT_LE(bottom, buyTop) << "language " << int(language) << ", description "
                                    << level->descriptionStringID << " of "
                                    << description.getDrawnLineCount() << " lines";
        }
  }
  texts.changeLanguage(before);
  for (auto [icon, text] : {std::pair{&shop().acceptIcon, &shop().buyText}, std::pair{&shop().sellIcon, &shop().sellText}})
    EXPECT_LE(icon->getDrawX() + icon->getSizeX(), text->getDrawX());
  // The price coins keep apart and end inside the panel.
  const auto& plate = shop().infoPlate;
  EXPECT_LE(shop().buyCoin.getDrawY() + shop().buyCoin.getSizeY(), shop().sellCoin.getDrawY());
  EXPECT_LE(shop().sellCoin.getDrawY() + shop().sellCoin.getSizeY(), plate.getDrawY() + plate.getSizeY());
  EXPECT_LE(shop().sellCoin.getDrawX() + shop().sellCoin.getSizeX(), plate.getDrawX() + plate.getSizeX());
}
