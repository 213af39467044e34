#pragma once
#include <vector>

#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

// The five save slots of the current mode (single player or multiplayer)
// before a game starts: an occupied slot continues its playthrough, an empty
// one starts a new one, and a slot can be deleted after a question. The
// same screen asks whether a second player may drop into a single-player
// game and, when no multiplayer slot is free for the joint game, shows the
// multiplayer slots so that the player frees one.
class TorvalenSlotselectionMenu : public FrontEndScreen {
public:
  static constexpr int SlotCount = 5;
  // The rows: the list's top (250), the first row 25 + RowGap below it,
  // then one every RowGap + 70 pixels; the row text's offset from the row's
  // top, which puts the smaller font's line in the middle of the row.
  static constexpr float ListY = 250.0f;
  static constexpr float RowGap = 30.0f;
  static constexpr float FirstRowY = ListY + 25.0f + RowGap;
  static constexpr float RowSpacing = RowGap + 70.0f;
  static constexpr float RowTextOffset = 10.0f;
  // The rows' fields lie below the list's highlights (548) and texts (550).
  static constexpr int RowFieldLayer = 547;
  enum LocalState { SlotList = 0, Hidden = 1, DropInQuestion = 2, DropInSlots = 3, DeleteQuestion = 4 };
  // The value no local state has: the first state change always applies.
  static constexpr int NoLocalState = -1;

  TorvalenSlotselectionMenu();
  ~TorvalenSlotselectionMenu() override;

  // Rebuilds the rows from the profile manager's slot headers, once they are
  // read (ProfileSlotsChangedCallback).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Clears the list, reads the slot headers again and builds the rows.
  void requestSlotRows();
  void showSlotScreen(bool show);
  // The first slot whose multiplayer file does not exist becomes a new
  // playthrough that keeps the current profile; false when all five exist.
  bool findFreeMultiplayerSlot();
  // Asks before deleting the slot of the highlighted row (an empty row is
  // refused silently).
  void tryToDeleteSlot();
  // Deletes the slot of the highlighted row and rebuilds the list.
  void deleteSlot();
  // Answers the drop-in question.
  void dropIn(bool yes);

  bool isSlotEmpty(int slot) const { return slotEmpty[slot]; }
  int getRowCount() const { return int(menu.getNumberOfEntries()); }

  VantelTorvalenMenu menu;
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{100};
  VantelText<VantelGUIObjectStateAnimationPolicy, VantelDynamicTextProviderPolicy> confirmationText{10000};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap>
      dropInQuestion{100};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{20};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> slotFrame{31};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> dropInBox{30};
  VantelImageAutoUnload<VantelGUIObjectStateAnimationPolicy> confirmationBox{9999};
  TorvalenGUIButton backButton{50};
  TorvalenGUIButton deleteButton{50};
  TorvalenGUIButton dropInNoButton{50};
  TorvalenGUIButton dropInYesButton{50};
  TorvalenGUIButton deleteNoButton{10000};
  TorvalenGUIButton deleteYesButton{10000};
  // The hidden and shown placements of the first four buttons.
  int backHidden = 0, backShown = 0, deleteHidden = 0, deleteShown = 0;
  int dropInNoHidden = 0, dropInNoShown = 0, dropInYesHidden = 0, dropInYesShown = 0;
  std::vector<VSmartPtr<VantelImage<VantelGUIObjectAlphaBlenderPolicy>>> rowBackgrounds;

protected:
  void enterLocalState(int n) override;

private:
  void buildSlotRows();
  void addRowActions(unsigned row, int slot, bool empty);

  bool slotEmpty[SlotCount] = {true, true, true, true, true};
};

// Loads a save slot; the actions given to it run only when the slot loaded,
// so that a damaged save leaves the player on the slot list.
class TorvalenLoadProfileAction : public VantelActionBase {
public:
  TorvalenLoadProfileAction(int slot, bool singlePlayer) : slot(slot), singlePlayer(singlePlayer) {}
  void executeAction() override;
  void addFollowUp(VantelActionBase* action);
  int slot;
  bool singlePlayer;
  std::vector<VSmartPtr<VantelActionBase>> followUps;
};

// Starts a new playthrough in a slot.
class TorvalenNewProfileAction : public VantelActionBase {
public:
  TorvalenNewProfileAction(int slot, bool keepProfile) : slot(slot), keepProfile(keepProfile) {}
  void executeAction() override;
  int slot;
  bool keepProfile;
};

class TryToDeleteProfileSlotAction : public VantelActionBase {
public:
  explicit TryToDeleteProfileSlotAction(TorvalenSlotselectionMenu& screen) : screen(screen) {}
  void executeAction() override { screen.tryToDeleteSlot(); }
  TorvalenSlotselectionMenu& screen;
};

class DeleteProfileSlotAction : public VantelActionBase {
public:
  explicit DeleteProfileSlotAction(TorvalenSlotselectionMenu& screen) : screen(screen) {}
  void executeAction() override { screen.deleteSlot(); }
  TorvalenSlotselectionMenu& screen;
};

class DropInAction : public VantelActionBase {
public:
  DropInAction(TorvalenSlotselectionMenu& screen, bool yes) : screen(screen), yes(yes) {}
  void executeAction() override { screen.dropIn(yes); }
  TorvalenSlotselectionMenu& screen;
  bool yes;
};

// Back from the slot list: to the game-mode menu, the join screen of the
// multiplayer menu, or (an abandoned drop-in) back into the running game.
class QuitSlotSelectionAction : public VantelActionBase {
public:
  void executeAction() override;
};

class JoinSecondPlayerAction : public VantelActionBase {
public:
  void executeAction() override;
};
