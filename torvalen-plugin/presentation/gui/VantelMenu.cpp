/*
 * Implements grid navigation for a menu. addEntry puts each entry in a free cell, and while local
 * state is 0 the menu registers with Vantel::VantelCallback2, whose tick drains the repeat timer
 * and calls processInput. processInput moves the selection to the best entry in the pressed
 * direction, or fires a blocked event, then lets accept call the selected entry's select.
 * refreshHighlight and triggerHideEvents walk a copy of the list because entries may change the
 * menu while reacting.
 */
#include "presentation/gui/VantelMenu.h"

#include <cstdlib>

#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "presentation/gui/GUITime.h"
#include "vehicles/VantelInputManager.h"

VantelMenu::VantelMenu() {
  // Menus start hidden, so they neither tick nor read input until a global state shows them.
  setDefaultLocalState(1);
}

VantelMenu::~VantelMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelMenu::addMenuVisibleGlobalStateSlot(const VantelGlobalStates& states) {
  addStateSlot(states, 0, 1);
}

void VantelMenu::addMenuInVisibleGlobalStateSlot(const VantelGlobalStates& states) {
  addStateSlot(states, 1, 1);
}

int VantelMenu::addEntry(VantelMenuEntryBase* entry, int x, int y) {
  if (!entry)
    return -1;
  // Steps down the column until the cell is free: with entries at (0,0) and (0,1), adding at (0,0)
  // lands at (0,2).
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& e : entries) {
      if (e->cellX == x && e->cellY == y) {
        ++y;
        taken = true;
        break;
      }
    }
  }
  entry->cellX = x;
  entry->cellY = y;
  entries.emplace_back(entry);
  // One past the last index, so nothing is selected until a selection call picks an entry.
  selected = entries.size();
  if (x > maxCellX)
    maxCellX = x;
  if (y > maxCellY)
    maxCellY = y;
  return int(entries.size()) - 1;
}

void VantelMenu::clearEntries() {
  entries.clear();
  maxCellX = maxCellY = -1;
  // Set directly rather than through setLocalState, so no hide events fire.
  localState = 1;
  setDefaultLocalState(1);
  selected = 0;
  currentX = currentY = 0;
  repeatTimer = 0.0f;
  inputBlocked = false;
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelMenu::refreshHighlight() {
  // Entries may change the menu while they react; walk a copy.
  std::vector<VSmartPtr<VantelMenuEntryBase>> copy = entries;
  // Taken once before the loop, so selection changes made by reacting entries don't alter this
  // pass.
  VantelMenuEntryBase* sel = getSelectedEntry();
  for (auto& e : copy) {
    if (e.GetPtr() == sel)
      e->highlight();
    else
      e->unHighlight();
  }
}

void VantelMenu::setSelectedToFirstElement() {
  // If no entry is enabled, nothing is selected and the cursor falls back to (0,0).
  selected = entries.size();
  currentX = currentY = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->isEnabled()) {
      selected = i;
      currentX = entries[i]->cellX;
      currentY = entries[i]->cellY;
      break;
    }
  }
  if (isShown())
    refreshHighlight();
}

void VantelMenu::setSelectedEntry(VantelMenuEntryBase* entry) {
  if (!entry || entry == getSelectedEntry())
    return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    VantelMenuEntryBase* e = entries[i].GetPtr();
    // Matches by cell, and only an enabled entry; otherwise the selection is unchanged. Unlike
    // setSelectedToFirstElement, this refreshes even while hidden.
    if (e->cellX == entry->cellX && e->cellY == entry->cellY && e->isEnabled()) {
      selected = i;
      currentX = e->cellX;
      currentY = e->cellY;
      refreshHighlight();
      return;
    }
  }
}

void VantelMenu::setSelectedEntry(unsigned index) {
  if (index >= entries.size())
    return;
  setSelectedEntry(entries[index].GetPtr());
}

void VantelMenu::triggerHideEvents() {
  std::vector<VSmartPtr<VantelMenuEntryBase>> copy = entries;
  for (auto& e : copy)
    e->hide();
}

void VantelMenu::setLocalState(int state) {
  if (state == localState)
    return;
  localState = state;
  if (state == 0) {
    Vantel::VantelCallback2.RegisterCallback(this);
    if (automaticSelectionOfFirstEntry && !entries.empty())
      setSelectedToFirstElement();
    else
      refreshHighlight();
    // Input held from opening the menu waits: directions the full 0.15 s, accept (timer below
    // 0.1125) 0.0375 s.
    repeatTimer = kRepeatDelay;
  } else {
    Vantel::VantelCallback2.DeregisterCallback(this);
    triggerHideEvents();
  }
}

float VantelMenu::inputValue(int field) const {
  VantelInputManager* input = VantelInputManager::sGlobalManager;
  if (!input)
    return 0.0f;
  float v = input->getInputState(inputPlayer).getValue(field);
  // In network multiplayer both players' combined state also counts; the larger value wins.
  if (VantelStateMachine::sGlobalManager &&
      VantelStateMachine::sGlobalManager->isStateSet(VantelStates::NetworkMultiplayer)) {
    const float combined = input->getInputState(PlayerNumber::Both).getValue(field);
    if (combined > v)
      v = combined;
  }
  return v;
}

bool VantelMenu::pressed(InputActions::Enum action, int field) const {
  // The action's enum value doubles as the input field index; an inserted input counts as pressed
  // for one tick.
  return insertedInput == action || inputValue(field) != 0.0f;
}

void VantelMenu::processInput(bool force) {
  // Runs once the repeat delay has expired (timer below zero) or when forced.
  if (force || repeatTimer < 0.0f) {
    repeatTimer = 0.0f;
    // down, up, left, right; the first pressed one is handled.
    static const InputActions::Enum order[4] = {InputActions::Down, InputActions::Up, InputActions::Left,
                                                InputActions::Right};
    for (InputActions::Enum dir : order) {
      if (!pressed(dir, dir))
        continue;
      const bool vertical = dir == InputActions::Down || dir == InputActions::Up;
      std::size_t best = entries.size();
      int bestAcross = 0, bestAlong = 0;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == selected)
          continue;
        VantelMenuEntryBase* e = entries[i].GetPtr();
        if (!e->isEnabled() || e->isBlocked() || e->isSkipped())
          continue;
        bool inDirection = false;
        switch (dir) {
        case InputActions::Down:
          inDirection = e->cellY > currentY;
          break;
        case InputActions::Up:
          inDirection = e->cellY < currentY;
          break;
        case InputActions::Right:
          inDirection = e->cellX > currentX;
          break;
        default:
          inDirection = e->cellX < currentX;
          break;
        }
        if (!inDirection)
          continue;
        const int across = vertical ? std::abs(e->cellX - currentX) : std::abs(e->cellY - currentY);
        // Distance along the direction: smaller is nearer.
        const int along = vertical ? std::abs(e->cellY - currentY) : std::abs(e->cellX - currentX);
        // Smallest sideways offset wins; distance breaks ties only at offset 0, else the earliest
        // entry stays. From (0,0) pressing down, (1,1) and (0,3) give (0,3); (0,2) and (0,1) give
        // (0,1).
        if (best == entries.size() || across < bestAcross || (across == 0 && bestAcross == 0 && along < bestAlong)) {
          best = i;
          bestAcross = across;
          bestAlong = along;
        }
      }
      if (best != entries.size()) {
        selected = best;
        currentX = entries[best]->cellX;
        currentY = entries[best]->cellY;
        refreshHighlight();
      } else if (dir == InputActions::Down) {
        // Left and right with no candidate fire nothing but still restart the delay, so a held
        // direction repeats every kRepeatDelay.
        Vantel::fireWithoutData(onMoveDownBlocked);
      } else if (dir == InputActions::Up) {
        Vantel::fireWithoutData(onMoveUpBlocked);
      }
      repeatTimer = kRepeatDelay;
      break;
    }
  }
  const bool loading =
      VantelStateMachine::sGlobalManager && VantelStateMachine::sGlobalManager->isStateSet(VantelStates::Loading);
  // Ignored while Loading is set and within 0.0375 s of the last move or accept.
  if (!loading && repeatTimer < 0.1125f && pressed(InputActions::AcceptPressed, InputActions::AcceptPressed)) {
    VSmartPtr<VantelMenuEntryBase> entry = getSelectedEntry();
    if (entry && !entry->isSkipped() && !entry->isBlocked()) {
      entry->select();
      repeatTimer = kRepeatDelay;
    }
  }
}

void VantelMenu::tick(float dt) {
  repeatTimer -= dt;
  if (!inputBlocked && !entries.empty() && getSelectedEntry())
    processInput(false);
  // Cleared every tick, even when input is blocked, so an inserted input lasts one tick.
  insertedInput = InputActions::None;
}

void VantelMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    tick(menuTimeDifference());
}
