#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VisMeshBufferObject_cl.h"
#include "engine/scene/VSkeletalBoneProxyObject.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "players/InventoryCategory.h"
#include "players/PlayerNumber.h"
#include "screens/SmoothFollowValue.h"

class VantelMenu;
class VantelShopItem;

// Drives the garage shop's model in the shop hub: finds its entities, puts
// bone proxies on the shelf bones, lays out the items of a category on the
// shelf's two faces, flips the shelf and turns the category sign and wheel,
// scrolls rows, and blocks the shop's category menus while an animation
// runs. The shop calls it; it never acts by itself.
//
// An animation that cannot start (missing entity or sequence) finishes at
// once, and one whose end event never arrives is finished by a watchdog, so
// the shelf never stays blocked.
class VantelShopMenuAnimController : public VisTypedEngineObject_cl {
public:
  static constexpr int kSlotCount = 24;
  static constexpr int kSlotsPerFace = 12;
  static constexpr int kColumns = 3;
  // Seconds a running animation may overrun its length before its event is
  // taken as lost.
  static constexpr float kEventGrace = 1.0f;

  // Animation event ids.
  enum Event {
    BackwardFlipDone = 0,
    ForwardFlipDone = 1,
    ScrollUpDone = 2,
    ScrollDownDone = 3,
    NoEvent = -1
  };

  VantelShopMenuAnimController();
  ~VantelShopMenuAnimController() override;

  int firstVisibleRow = 0;
  int selectedColumn = 0;
  int selectedRow = 0;
  InventoryCategory::Enum currentCategory = InventoryCategory::BuggyUpgrades;
  PlayerNumber::Enum player = PlayerNumber::Player1;

  VSmartPtr<VisBaseEntity_cl> shop, shelf, scrollDoor, scrollBar, lever, categoryName, mainFrame, secondFrame,
      categoryWheel, arrowDown, arrowUp;
  VSmartPtr<VSkeletalBoneProxyObject> shelfSlots[kSlotCount];
  VSmartPtr<VSkeletalBoneProxyObject> nameCurrent, nameNext;
  VSmartPtr<VisSkeletalAnimControl_cl> flipControl, scrollControl;
  VSmartPtr<VisMeshBufferObject_cl> categoryNames[4];
  hkvVec3 categoryNameOffsets[4];
  SmoothFollowValue wheel{0, 0, 0, 240, 500, 20, 20};
  std::vector<VSmartPtr<VantelShopItem>> items[4];
  VantelMenu* menus[4] = {nullptr, nullptr, nullptr, nullptr};
  bool blocked = false;
  bool scrollDoorOpen = false;

  // The event the shelf waits for while blocked, and how long it waited.
  int pendingEvent = NoEvent;
  float pendingTime = 0.0f;
  float pendingLimit = 0.0f;

  void clearItems();
  void addItem(InventoryCategory::Enum category, VantelShopItem* item);
  void openShop();
  void closeShop();
  void switchCategory(InventoryCategory::Enum category);
  void highlightSlot(int row, int column);
  void blockInput();
  void unBlockInput();
  void update(float dt);
  void releaseAll();
  void MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB) override;

  // Shelf slot of a grid cell for a first row and a face base (0 or 12);
  // -1 when the cell is not on that face.
  static int slotOf(int row, int column, int firstRow, int base);
  // The same, clamped into the 24 slots (for the frames, which must stand
  // somewhere).
  static int clampedSlot(int row, int column, int firstRow, int base);
  // Position of a category on the wheel (the order of the shop's category
  // keys): primary 0, secondary 1, rams 2, buggies 3.
  static int wheelPosition(InventoryCategory::Enum category);
  static float wheelAngle(InventoryCategory::Enum category);
  // Number of characters (UTF-8 code points) of a text.
  static int countCharacters(const char* text);

  bool isBlocked() const { return blocked; }

private:
  void hideAllItems();
  void layOutCategory(InventoryCategory::Enum category, int firstRow, int base);
  void updateScrollDoor();
  void attachFrame(VisBaseEntity_cl* frame, int slot);
  void setArrows(bool downVisible);
  void buildCategoryNames();
  void placeName(InventoryCategory::Enum category, VSkeletalBoneProxyObject* anchor);
  // Every category name off its wheel and out of sight.
  void stowNames();
  // Starts an animation that ends with `event`; without a control the event
  // is delivered at once.
  VisSkeletalAnimControl_cl* startWithEvent(VisBaseEntity_cl* entity, const char* sequence, bool backwards,
                                            int event);
  // Keeps a control, taking this listener off the one it replaces.
  void holdControl(VSmartPtr<VisSkeletalAnimControl_cl>& held, VisSkeletalAnimControl_cl* control);
  void startScrollUp();
  void startScrollDown();
  // Whether the ray from the camera through the mouse cursor hits the
  // entity.
  bool isUnderMouse(VisBaseEntity_cl* entity) const;
  void onEvent(int event);
};
