#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"

class TorvalenQuitConfirmationMessage;

// The title screen's menu: continue the last single-player save, single
// player, multiplayer, help, options, credits, highscores and quit. It owns
// the two full-screen backgrounds and the title the sub-menus share, ends
// any network session when the title screen becomes active and asks the
// shared quit box before the program ends.
class MainMenu : public FrontEndScreen {
public:
  enum LocalState { Title = 0, SubMenu = 2, QuitQuestion = 3, Hidden = 4 };
  // The menu's entries in display order.
  enum Entry {
    Continue = 0,
    StartSingleplayer,
    StartMultiplayer,
    Help,
    Options,
    Credits,
    Highscore,
    Quit,
    EntryCount
  };

  // `screens[e]` says whether the screen entry e leads to exists; an entry
  // without its screen stays disabled. Continue and Quit need none.
  MainMenu(TorvalenQuitConfirmationMessage& quitBox, const bool (&screens)[EntryCount]);
  ~MainMenu() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  bool isEntryEnabled(Entry e) { return menu.getEntry(entries[e])->isEnabled(); }
  unsigned getEntryIndex(Entry e) const { return entries[e]; }

  VantelTorvalenMenu menu;
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> mainBackground{10};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> soloBackground{20};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{100};

protected:
  void enterLocalState(int n) override;

private:
  void refreshContinueEntry();
  void onSlotsChanged();

  TorvalenQuitConfirmationMessage& quitBox;
  unsigned entries[EntryCount] = {};
  bool available[EntryCount] = {};
};

// Continue: loads the last single-player slot and, when it loads, starts
// its story in the shop hub.
class ContinueLastSlotAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Set Multiplayer and GameModeMenu, then clear Mainmenu.
class MultiplayerAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Ends the program after this frame.
class VantelWantsToQuitAction : public VantelActionBase {
public:
  void executeAction() override;
};
