#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VisCallback_cl.h"
#include "framework/VantelStateHolder.h"
#include "players/PlayerNumber.h"
#include "presentation/gui/VantelMenuEntryBase.h"
#include "vehicles/InputActions.h"

// The navigation core of every menu: entries in the cells of a grid, one of
// them highlighted, moved with the menu player's directions (held inputs
// repeat every 0.15 s) and chosen with accept. Shown (local state 0) or
// hidden (1) by the global states; it reads input only while shown.
class VantelMenu : public IVisCallbackHandler_cl, public VantelStateHolder {
public:
  static constexpr float kRepeatDelay = 0.15f;

  VantelMenu();
  ~VantelMenu() override;

  // Fired when down or up finds no entry in that direction.
  VisCallback_cl onMoveDownBlocked;
  VisCallback_cl onMoveUpBlocked;
  InputActions::Enum insertedInput = InputActions::None;
  std::vector<VSmartPtr<VantelMenuEntryBase>> entries;
  // Index of the highlighted entry; entries.size() for none.
  std::size_t selected = 0;
  int localState = 1;
  bool inputBlocked = false;
  bool automaticSelectionOfFirstEntry = true;
  float repeatTimer = 0.0f;
  int maxCellX = -1;
  int maxCellY = -1;
  int currentX = 0;
  int currentY = 0;
  PlayerNumber::Enum inputPlayer = PlayerNumber::Both;

  void addMenuVisibleGlobalStateSlot(const VantelGlobalStates& states);
  void addMenuInVisibleGlobalStateSlot(const VantelGlobalStates& states);
  // Puts the entry in the first free cell at (x, y) or below; returns its index.
  int addEntry(VantelMenuEntryBase* entry, int x, int y);
  void clearEntries();
  void setSelectedToFirstElement();
  void setSelectedEntry(VantelMenuEntryBase* entry);
  void setSelectedEntry(unsigned index);
  // The highlighted entry; null for none.
  VantelMenuEntryBase* getSelectedEntry() const {
    return selected < entries.size() ? entries[selected].GetPtr() : nullptr;
  }
  int getSelectedIndex() const { return selected < entries.size() ? int(selected) : -1; }
  int getCurrentYIndex() const { return currentY; }
  void blockInput() { inputBlocked = true; }
  void unBlockInput() { inputBlocked = false; }
  bool isInputBlocked() const { return inputBlocked; }
  bool canRecieveInput() const { return repeatTimer <= 0.0f && !inputBlocked; }
  void setAutomaticSelectionOfFirstEntry(bool on) { automaticSelectionOfFirstEntry = on; }
  // The next tick acts as if this input were pressed.
  void insertInput(InputActions::Enum input) { insertedInput = input; }
  // One navigation and selection step.
  void processInput(bool force);
  void triggerHideEvents();
  void setLocalState(int state) override;
  bool isShown() const { return localState == 0; }
  // One menu tick (what Vantel::VantelCallback2 runs while shown).
  void tick(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void refreshHighlight();
  float inputValue(int field) const;
  bool pressed(InputActions::Enum action, int field) const;
};
