/*
 * Animates the garage shop model and keeps the shelf layout in step with the shop's category
 * menus. openShop finds the scene entities by key, puts bone proxies on the shelf's 24 slot bones
 * and the name sign's two bones, and lays out the starting category. switchCategory, highlightSlot
 * and mouse clicks in update start flips and scrolls through startWithEvent, which blocks every
 * menu until the animation's end event reaches onEvent (through MessageFunction or update's
 * watchdog). onEvent then lays the items out again, moves the selection frames and unblocks the
 * menus. releaseAll, which the destructor also runs, detaches and drops what openShop and addItem
 * set up.
 */
#include "screens/VantelShopMenuAnimController.h"

#include <cmath>
#include <cstring>

#include "engine/Vision.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/world/VisEntityCollection_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStringLocalizationManager.h"
#include "physics/binding/VisCollisionToolkit_cl.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelMenu.h"
#include "screens/VantelShopItem.h"
#include "vehicles/InputActions.h"

namespace {
const hkvVec3 kFarAway(-1000.0f, -1000.0f, -1000.0f);

VisBaseEntity_cl* findEntity(const char* key) {
  return Vision::Game.SearchEntity(key);
}

// When no global sound manager exists, the sound is skipped and the controller runs without audio.
void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::GlobalManager().triggerSound(name, 1.0f, nullptr);
}
} // namespace

VantelShopMenuAnimController::VantelShopMenuAnimController() = default;

VantelShopMenuAnimController::~VantelShopMenuAnimController() {
  releaseAll();
}

// Rows count from firstRow, and each face holds 12 slots. Example: row 2, column 1, firstRow 1,
// base 12 gives 1*3+1+12 = 16, which lies inside 12..23, so 16. Row 5 with firstRow 1 and base 0
// gives 12, which is past face 0, so -1. Column 3 is refused before any arithmetic.
int VantelShopMenuAnimController::slotOf(int row, int column, int firstRow, int base) {
  if (column < 0 || column >= kColumns)
    return -1;
  const int slot = (row - firstRow) * kColumns + column + base;
  if (slot < base || slot >= base + kSlotsPerFace)
    return -1;
  return slot;
}

// Unlike slotOf, the column is not checked and the result is clamped to the whole shelf, not to
// one face. Row -1, column 0, firstRow 0 gives -3, clamped to 0; row 9 gives 27, clamped to 23.
int VantelShopMenuAnimController::clampedSlot(int row, int column, int firstRow, int base) {
  int slot = (row - firstRow) * kColumns + column + base;
  if (slot < 0)
    slot = 0;
  if (slot >= kSlotCount)
    slot = kSlotCount - 1;
  return slot;
}

// Only used to tell the flip direction in switchCategory. Any category other than the first three
// falls to position 3.
int VantelShopMenuAnimController::wheelPosition(InventoryCategory::Enum category) {
  switch (category) {
  case InventoryCategory::Weapons:
    return 0;
  case InventoryCategory::SecondaryWeapons:
    return 1;
  case InventoryCategory::Rams:
    return 2;
  default:
    return 3;
  }
}

// Angle the category wheel turns to for a category. Every category other than the three named gets
// 270.
float VantelShopMenuAnimController::wheelAngle(InventoryCategory::Enum category) {
  switch (category) {
  case InventoryCategory::Weapons:
    return 0.0f;
  case InventoryCategory::Rams:
    return 180.0f;
  case InventoryCategory::BuggyUpgrades:
    return 90.0f;
  default:
    return 270.0f;
  }
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). So "Ä", stored as 0xC3 0x84,
// counts as 1, and a null text counts 0.
int VantelShopMenuAnimController::countCharacters(const char* text) {
  int n = 0;
  for (const char* c = text; c && *c; ++c)
    if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
      ++n;
  return n;
}

// Each item comes off its shelf slot before the list drops its references, so no item stays hung
// on a bone proxy.
void VantelShopMenuAnimController::clearItems() {
  for (auto& list : items) {
    for (auto& item : list)
      if (item)
        item->detachFromShelf();
    list.clear();
  }
}

// Categories outside 0..3 (the size of items) and null items are ignored. The same item can be
// added twice.
void VantelShopMenuAnimController::addItem(InventoryCategory::Enum category, VantelShopItem* item) {
  if (category < 0 || category > 3 || !item)
    return;
  items[category].emplace_back(item);
}

// Unlike clearItems, this keeps the lists and does not test for null; it relies on addItem
// refusing null items.
void VantelShopMenuAnimController::hideAllItems() {
  for (auto& list : items)
    for (auto& item : list)
      item->detachFromShelf();
}

// Puts each item at the slot its grid cell maps to for firstRow and the face base. An item whose
// cell falls off the face, or whose slot has no proxy, is detached instead. Callers run
// hideAllItems first and then lay out one or two categories. The player member picks whose state
// updateDisplay shows.
void VantelShopMenuAnimController::layOutCategory(InventoryCategory::Enum category, int firstRow, int base) {
  if (category < 0 || category > 3)
    return;
  for (auto& item : items[category]) {
    const int slot = slotOf(item->cellY, item->cellX, firstRow, base);
    if (slot < 0 || !shelfSlots[slot]) {
      item->detachFromShelf();
      continue;
    }
    item->attachToShelfSlot(shelfSlots[slot]);
    item->updateDisplay(player);
  }
}

// The frame is reparented to the slot proxy and its local transform is zeroed, so it sits exactly
// on the slot bone. An invalid slot or a missing proxy leaves the frame where it was.
void VantelShopMenuAnimController::attachFrame(VisBaseEntity_cl* frame, int slot) {
  if (!frame || slot < 0 || slot >= kSlotCount || !shelfSlots[slot])
    return;
  frame->DetachFromParent();
  frame->AttachToParent(shelfSlots[slot]);
  frame->ResetLocalTransformation();
}

// Exactly one arrow is visible at a time. true shows the down arrow (shelf at its top row); false
// shows the up arrow.
void VantelShopMenuAnimController::setArrows(bool downVisible) {
  if (arrowDown)
    arrowDown->SetVisibleBitmask(downVisible ? 0xFFFFFFFFu : 0u);
  if (arrowUp)
    arrowUp->SetVisibleBitmask(downVisible ? 0u : 0xFFFFFFFFu);
}

// With more than 9 items in the current category, the door opens by playing "scrollOpen" forward.
// At 9 or fewer it closes by playing the same sequence backward from its end. scrollDoorOpen stops
// either play from repeating, and the arrows always return to down.
void VantelShopMenuAnimController::updateScrollDoor() {
  const std::size_t count = items[currentCategory].size();
  if (count > 9 && !scrollDoorOpen) {
    VisAnimConfig_cl::StartSkeletalAnimation(scrollDoor, "scrollOpen", 0, 1.0f);
    scrollDoorOpen = true;
  } else if (count <= 9 && scrollDoorOpen) {
    if (VisSkeletalAnimControl_cl* c =
            VisAnimConfig_cl::StartSkeletalAnimation(scrollDoor, "scrollOpen", 0, -1.0f))
      c->SetCurrentSequencePosition(1.0f);
    scrollDoorOpen = false;
  }
  setArrows(true);
}

// Built only once: a non-null first name means all four exist. The first line of each category's
// localized title becomes a text mesh scaled for the sign. The offset that scaleMeshBuffer returns
// is kept for placeName.
void VantelShopMenuAnimController::buildCategoryNames() {
  if (categoryNames[0])
    return;
  VisFont_cl* font =
      VantelFontManager::sGlobalManager ? VantelFontManager::sGlobalManager->getFont(2) : nullptr;
  // Category index by the order of the titles.
  const struct {
    int category;
    VantelLocalizedStrings::Enum title;
  } titles[4] = {{InventoryCategory::BuggyUpgrades, VantelLocalizedStrings::Enum(422)},
                 {InventoryCategory::Weapons, VantelLocalizedStrings::Enum(420)},
                 {InventoryCategory::Rams, VantelLocalizedStrings::Enum(423)},
                 {InventoryCategory::SecondaryWeapons, VantelLocalizedStrings::Enum(421)}};
  for (const auto& t : titles) {
    // A missing manager or an empty title leaves the empty text, so every category still gets a
    // name object.
    const char* line = "";
    if (VantelStringLocalizationManager::sGlobalManager) {
      const VantelMultilineString& text =
          VantelStringLocalizationManager::GlobalManager().getLocalizedString(t.title);
      if (text.getLineCount() > 0 && text.getLine(0))
        line = text.getLine(0);
    }
    VSmartPtr<VisMeshBuffer_cl> mesh = font ? font->CreateTextMesh(line, Vantel::VantelTitleColor) : nullptr;
    hkvVec3 offset(0, 0, 0);
    if (mesh) {
      // Six vertices per drawn character: count characters, not bytes, so a
      // name in a non-Latin script is scaled whole and nothing beyond it.
      int vertices = 6 * countCharacters(line);
      // Never scales more vertices than the mesh holds, whatever the character count says.
      if (vertices > mesh->GetVertexCount())
        vertices = mesh->GetVertexCount();
      offset = VantelHelper::scaleMeshBuffer(mesh, 0.0075f, vertices);
    }
    categoryNameOffsets[t.category] = offset;
    categoryNames[t.category] = new VisMeshBufferObject_cl(mesh);
  }
}

// The name rides on the given bone proxy at the offset buildCategoryNames computed for it.
void VantelShopMenuAnimController::placeName(InventoryCategory::Enum category,
                                             VSkeletalBoneProxyObject* anchor) {
  VisMeshBufferObject_cl* name = categoryNames[category];
  if (!name || !anchor)
    return;
  name->AttachToParent(anchor);
  name->ResetLocalTransformation();
  name->SetLocalPosition(categoryNameOffsets[category]);
}

// A forward play ends at GetLength. A backward play starts at position 1.0 and ends at 0. Either
// way the event sits where the play stops. The watchdog limit is the play's duration plus
// kEventGrace: length 2 at speed -1 gives 2/1+1 = 3 seconds, and speed 0 is treated as 1. Only one
// event is pending at a time; a new start replaces it.
VisSkeletalAnimControl_cl* VantelShopMenuAnimController::startWithEvent(VisBaseEntity_cl* entity,
                                                                        const char* sequence, bool backwards,
                                                                        int event) {
  VisSkeletalAnimControl_cl* control =
      VisAnimConfig_cl::StartSkeletalAnimation(entity, sequence, 0, backwards ? -1.0f : 1.0f);
  if (!control) {
    // Nothing plays, so no event will come: finish now.
    onEvent(event);
    return nullptr;
  }
  if (backwards) {
    control->SetCurrentSequencePosition(1.0f);
    control->GetEventList()->AddEvent(0.0f, event);
  } else {
    control->GetEventList()->AddEvent(control->GetLength(), event);
  }
  control->AddEventListener(this);
  pendingEvent = event;
  pendingTime = 0.0f;
  pendingLimit = control->GetLength() / std::fabs(control->GetSpeed() != 0.0f ? control->GetSpeed() : 1.0f) +
                 kEventGrace;
  return control;
}

// Without this, a replaced control could still send its end event to the controller later.
void VantelShopMenuAnimController::holdControl(VSmartPtr<VisSkeletalAnimControl_cl>& held,
                                               VisSkeletalAnimControl_cl* control) {
  if (held && held.GetPtr() != control)
    held->RemoveEventListener(this);
  held = control;
}

// Must run before any layout call, because every entity and slot proxy is found or created here.
// An entity missing from the scene stays null, and its steps are skipped. The two frames are
// created only once and kept across openings.
void VantelShopMenuAnimController::openShop() {
  shelf = findEntity("shelf");
  shop = findEntity("shop");
  lever = findEntity("lever");
  scrollDoor = findEntity("scrollDoor");
  scrollBar = findEntity("scrollBar");
  categoryName = findEntity("categoryName");
  categoryWheel = findEntity("categoryWheel");
  arrowDown = findEntity("shop_arrow_down");
  arrowUp = findEntity("shop_arrow_up");
  for (VisBaseEntity_cl* arrow : {arrowDown.GetPtr(), arrowUp.GetPtr()})
    if (arrow)
      arrow->SetTraceAccuracy(1);

  VisAnimConfig_cl::StartSkeletalAnimation(shop, "shopOpen", 0, 1.0f);
  VisAnimConfig_cl::StartSkeletalAnimation(lever, "leverOpen", 0, 1.0f);

  for (int i = 0; i < kSlotCount; ++i) {
    shelfSlots[i] = new VSkeletalBoneProxyObject();
    char bone[32];
    // Slot i uses bones Bone_shelf_01 through Bone_shelf_24 (i+1, two digits).
    std::snprintf(bone, sizeof(bone), "Bone_shelf_%02i", i + 1);
    if (shelf)
      shelfSlots[i]->AttachToEntityBone(shelf, bone);
  }
  nameCurrent = new VSkeletalBoneProxyObject();
  nameNext = new VSkeletalBoneProxyObject();
  if (categoryName) {
    nameCurrent->AttachToEntityBone(categoryName, "categoryNames_current");
    nameNext->AttachToEntityBone(categoryName, "categoryNames_next");
  }
  nameCurrent->ResetLocalTransformation();
  nameNext->ResetLocalTransformation();

  buildCategoryNames();
  for (VSmartPtr<VisBaseEntity_cl>* frame : {&mainFrame, &secondFrame}) {
    if (!*frame) {
      *frame = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 0));
      if (*frame)
        (*frame)->SetMeshFile("models/shop/shop_garage_framing.model");
    }
  }
  attachFrame(mainFrame, 0);

  // Each opening starts on the first row of the first category with the selection on slot 0.
  // Setting value and target both to 180 with speed 0 keeps the wheel still until a category
  // change gives it a new target.
  firstVisibleRow = 0;
  currentCategory = InventoryCategory::BuggyUpgrades;
  selectedColumn = selectedRow = 0;
  placeName(currentCategory, nameCurrent);
  hideAllItems();
  layOutCategory(currentCategory, 0, 0);
  updateScrollDoor();
  wheel.value = wheel.target = 180.0f;
  wheel.speed = 0.0f;
}

// Detached names are parked at kFarAway.
void VantelShopMenuAnimController::stowNames() {
  for (auto& name : categoryNames) {
    if (name) {
      name->DetachFromParent();
      name->SetPosition(kFarAway);
    }
  }
}

// Lever and shop play backward from their end pose; both are skipped when the lever is missing.
// The door closes only if it is open, which keeps scrollDoorOpen in step.
void VantelShopMenuAnimController::closeShop() {
  // The names stand on the wheel above the closed shop, in view of the
  // hub: they go with the shop (opening it places the current one again).
  stowNames();
  if (lever) {
    for (auto [entity, name] :
         {std::pair<VisBaseEntity_cl*, const char*>{lever, "leverOpen"}, {shop, "shopOpen"}})
      if (VisSkeletalAnimControl_cl* c = VisAnimConfig_cl::StartSkeletalAnimation(entity, name, 0, -1.0f))
        c->SetCurrentSequencePosition(1.0f);
  }
  if (scrollDoorOpen) {
    if (VisSkeletalAnimControl_cl* c =
            VisAnimConfig_cl::StartSkeletalAnimation(scrollDoor, "scrollOpen", 0, -1.0f))
      c->SetCurrentSequencePosition(1.0f);
    scrollDoorOpen = false;
  }
}

// Categories outside 0..3 are ignored, and the current category only unblocks input. Otherwise
// input stays blocked until the flip's end event. Forward means the next wheel position, wrapping
// 3 to 0: Weapons (0) to SecondaryWeapons (1) is forward, while Weapons to BuggyUpgrades (3) is
// backward.
void VantelShopMenuAnimController::switchCategory(InventoryCategory::Enum next) {
  if (next < 0 || next > 3)
    return;
  if (next == currentCategory) {
    unBlockInput();
    return;
  }
  blockInput();
  const InventoryCategory::Enum old = currentCategory;
  const int from = wheelPosition(old), to = wheelPosition(next);
  const bool forward = to - from == 1 || (to == 0 && from == 3);
  VisAnimConfig_cl::StartSkeletalAnimation(lever, "leverPull", 0, 1.0f);
  VisAnimConfig_cl::StartSkeletalAnimation(categoryName, "nextCategory", 0, 1.0f);
  stowNames();
  placeName(old, nameCurrent);
  placeName(next, nameNext);

  // Slot of the old selection on face 0, taken before the selection is reset. It is -1 when the
  // selection is off the face, and slot 0 is then used.
  const int oldSlot = slotOf(selectedRow, selectedColumn, firstVisibleRow, 0);
  const int oldFirstRow = firstVisibleRow;
  currentCategory = next;
  selectedColumn = selectedRow = firstVisibleRow = 0;
  playSound("audio/SFX/shop/shop_categoryturn");
  wheel.target = shortestAngleTarget(wheelAngle(next), wheel.value);

  // Forward: the old category stays on face 0 and the new one goes on face 12, which the flip
  // brings to the front. Backward: the old category goes on face 12 and the new one on face 0, and
  // the flip plays in reverse from its end, so it stops at a rest pose that already shows the new
  // category. The second frame keeps the old selection; the main frame waits on the new face's
  // first slot.
  hideAllItems();
  layOutCategory(old, oldFirstRow, forward ? 0 : kSlotsPerFace);
  layOutCategory(next, 0, forward ? kSlotsPerFace : 0);
  if (menus[next])
    menus[next]->setSelectedToFirstElement();
  const int frameSlot = oldSlot < 0 ? 0 : oldSlot;
  attachFrame(secondFrame, forward ? frameSlot : frameSlot + kSlotsPerFace);
  attachFrame(mainFrame, forward ? kSlotsPerFace : 0);
  // The menu's first selection above may have moved the frame; it belongs on
  // the new face's first slot until the flip ends.
  selectedColumn = selectedRow = 0;
  // A backward switch plays "flipRight" in reverse. The end event tells onEvent which relayout it
  // needs.
  holdControl(flipControl,
              startWithEvent(shelf, "flipRight", !forward, forward ? ForwardFlipDone : BackwardFlipDone));
}

// Plays from the rest pose. onEvent then advances firstVisibleRow and lays the items out again.
void VantelShopMenuAnimController::startScrollDown() {
  holdControl(scrollControl, startWithEvent(shelf, "scrollDown", false, ScrollDownDone));
}

// Lays the items out one row earlier first, so the row above fills slots 0..2. It then plays the
// scroll backward from its scrolled end to the rest pose, so the layout already matches when
// ScrollUpDone arrives.
void VantelShopMenuAnimController::startScrollUp() {
  hideAllItems();
  layOutCategory(currentCategory, firstVisibleRow - 1, 0);
  holdControl(scrollControl, startWithEvent(shelf, "scrollDown", true, ScrollUpDone));
}

// Ignored while blocked. Three rows are shown: a row past firstVisibleRow+2 scrolls down, a row
// above firstVisibleRow scrolls up, and any other row only moves the frame. Example:
// firstVisibleRow 0, row 3, column 1 puts the frame on slot 10, the face's fourth row, before the
// scroll. After the scroll, onEvent moves it to (3-1)*3+1 = 7.
void VantelShopMenuAnimController::highlightSlot(int row, int column) {
  if (blocked)
    return;
  selectedColumn = column;
  selectedRow = row;
  if (row > firstVisibleRow + 2) {
    blockInput();
    attachFrame(mainFrame, clampedSlot(row, column, firstVisibleRow, 0));
    setArrows(false);
    startScrollDown();
  } else if (row >= firstVisibleRow) {
    attachFrame(mainFrame, clampedSlot(row, column, firstVisibleRow, 0));
  } else {
    blockInput();
    setArrows(true);
    startScrollUp();
  }
}

// blocked is set after the menus, and it also makes highlightSlot and update's clicks ignore
// input.
void VantelShopMenuAnimController::blockInput() {
  for (VantelMenu* m : menus)
    if (m)
      m->blockInput();
  blocked = true;
}

void VantelShopMenuAnimController::unBlockInput() {
  for (VantelMenu* m : menus)
    if (m)
      m->unBlockInput();
  blocked = false;
}

// Animation end events arrive as VIS_MSG_EVENT with the event id in iParamA. Every other message
// goes to the base class.
void VantelShopMenuAnimController::MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB) {
  if (iID != VIS_MSG_EVENT) {
    VisTypedEngineObject_cl::MessageFunction(iID, iParamA, iParamB);
    return;
  }
  onEvent(int(iParamA));
}

// startWithEvent and the watchdog also call this directly. Clearing pendingEvent when it matches
// stops the watchdog from delivering the event again.
void VantelShopMenuAnimController::onEvent(int event) {
  if (event == pendingEvent)
    pendingEvent = NoEvent;
  switch (event) {
  // Played in reverse, the flip stops at its rest pose with the new category already on face 0, so
  // no relayout is needed.
  case BackwardFlipDone:
    unBlockInput();
    updateScrollDoor();
    break;
  case ForwardFlipDone:
    // Back to the rest pose, and stay there (the engine would play on).
    if (flipControl) {
      flipControl->SetCurrentSequencePosition(0.0f);
      flipControl->Pause();
    }
    // With the pose reset, the new category moves from face 12 to face 0 and the second frame is
    // parked out of view.
    hideAllItems();
    layOutCategory(currentCategory, firstVisibleRow, 0);
    unBlockInput();
    updateScrollDoor();
    attachFrame(mainFrame, 0);
    if (secondFrame) {
      secondFrame->DetachFromParent();
      secondFrame->SetPosition(hkvVec3(-999.0f, -999.0f, -999.0f));
    }
    break;
  // The rows were laid out before the scroll began, so only the counter follows, clamped at 0.
  case ScrollUpDone:
    firstVisibleRow -= 1;
    if (firstVisibleRow < 0)
      firstVisibleRow = 0;
    unBlockInput();
    setArrows(true);
    break;
  // Resetting to the rest pose and laying out from the new first row leaves the shelf looking the
  // same while its rows shift by one. The frame follows the selection to its slot in the new
  // layout.
  case ScrollDownDone:
    firstVisibleRow += 1;
    if (scrollControl) {
      scrollControl->SetCurrentSequencePosition(0.0f);
      scrollControl->Pause();
    }
    hideAllItems();
    layOutCategory(currentCategory, firstVisibleRow, 0);
    unBlockInput();
    attachFrame(mainFrame, clampedSlot(selectedRow, selectedColumn, firstVisibleRow, 0));
    setArrows(false);
    break;
  default:
    break;
  }
}

void VantelShopMenuAnimController::update(float dt) {
  if (categoryWheel) {
    // step moves value toward target. Only the wheel's y angle is replaced; its other angles stay
    // as they are.
    wheel.step(dt);
    hkvVec3 o = categoryWheel->GetOrientation();
    o.y = wheel.value;
    categoryWheel->SetOrientation(o);
  }
  // An animation whose end event never came (its entity went away, or the
  // engine lost the event) must not keep the shelf blocked.
  if (blocked && pendingEvent != NoEvent) {
    pendingTime += dt;
    // Once the wait passes pendingLimit, a warning is logged and the event is delivered. onEvent
    // then clears pendingEvent, so this fires only once.
    if (pendingTime > pendingLimit) {
      Vision::Error.Warning(
          "Shop: das Ende der Regalanimation (Ereignis %i) kam nicht an, das Regal wird freigegeben",
          pendingEvent);
      onEvent(pendingEvent);
    }
  }
  if (blocked || !Vision::Mouse.IsLeftButtonPressed())
    return;
  const int cat = currentCategory;
  // The first item whose row is not above the first visible row and whose icon plane was clicked
  // becomes the menu's selection.
  for (auto& item : items[cat]) {
    if (item->cellY >= firstVisibleRow && item->iconPlane.hasMouseClickedTexturePlane()) {
      if (menus[cat])
        menus[cat]->setSelectedEntry(item.GetPtr());
      break;
    }
  }
  // The scroll arrows: only a category with more rows than the shelf shows
  // has them.
  if (items[cat].size() <= 9 || blocked)
    return;
  // Scrolling covers one row: the up arrow acts only when firstVisibleRow is 1, and the down arrow
  // only when it is 0.
  if (firstVisibleRow == 1 && isUnderMouse(arrowUp)) {
    // The selection in the bottom row would leave the shelf: it moves up
    // with it.
    if (selectedRow == 3 && menus[cat]) {
      menus[cat]->insertInput(InputActions::Up);
      menus[cat]->processInput(true);
    }
    // The frame goes where the selection will sit once startScrollUp lays out from row 0. Example:
    // selectedRow 2, column 1 gives clampedSlot(3, 1, 1) = 7, which is row 2's slot in that
    // layout.
    attachFrame(mainFrame, clampedSlot(selectedRow + 1, selectedColumn, firstVisibleRow, 0));
    setArrows(true);
    blockInput();
    startScrollUp();
  } else if (firstVisibleRow == 0 && isUnderMouse(arrowDown)) {
    // At row 0 the selection would scroll out of view, so it moves to row 1 along with the menu.
    if (selectedRow == 0 && menus[cat]) {
      selectedRow = 1;
      menus[cat]->insertInput(InputActions::Down);
      menus[cat]->processInput(true);
    }
    blockInput();
    startScrollDown();
  }
}

// The ray runs 100 units from the camera through the cursor and is tested only against the given
// entity. A false result from TraceLineEntities is taken as a hit.
bool VantelShopMenuAnimController::isUnderMouse(VisBaseEntity_cl* arrow) const {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  if (!arrow || !context || !context->GetCamera())
    return false;
  const hkvVec3 start = context->GetCamera()->GetPosition();
  hkvVec3 direction;
  context->GetTraceDirFromScreenPos(Vision::Mouse.GetX(), Vision::Mouse.GetY(), direction, 100.0f);
  VisEntityCollection_cl only(1);
  only.AppendEntry(arrow);
  return !Vision::CollisionToolkit.TraceLineEntities(start, start + direction, only);
}

// Takes back what openShop and addItem set up, and removes this listener from both held controls.
// pendingEvent and blocked are reset so the watchdog stops. Running it a second time finds
// everything null and changes nothing more.
void VantelShopMenuAnimController::releaseAll() {
  clearItems();
  for (VSmartPtr<VisBaseEntity_cl>* frame : {&mainFrame, &secondFrame}) {
    if (*frame) {
      (*frame)->DetachFromParent();
      (*frame)->Remove();
    }
    *frame = nullptr;
  }
  for (auto& slot : shelfSlots) {
    if (slot)
      slot->DetachFromEntity();
    slot = nullptr;
  }
  for (VSmartPtr<VSkeletalBoneProxyObject>* anchor : {&nameCurrent, &nameNext}) {
    if (*anchor)
      (*anchor)->DetachFromEntity();
    *anchor = nullptr;
  }
  for (VSmartPtr<VisSkeletalAnimControl_cl>* c : {&flipControl, &scrollControl}) {
    if (*c)
      (*c)->RemoveEventListener(this);
    *c = nullptr;
  }
  for (auto& name : categoryNames) {
    if (name)
      name->DetachFromParent();
    name = nullptr;
  }
  shop = shelf = scrollDoor = scrollBar = lever = categoryName = categoryWheel = arrowDown = arrowUp =
      nullptr;
  pendingEvent = NoEvent;
  blocked = false;
}
