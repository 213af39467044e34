#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"

class TorvalenQuitConfirmationMessage;

// The pause menu of a running level: resume, back to the shop, restart,
// options, help and back to the main menu. The pause key opens and closes
// it, losing the window focus opens it; in a network game the other machine
// is told, and the other player's pause is shown as "Paused by <name>".
class InGameMenu : public FrontEndScreen {
public:
  enum LocalState {
    Playing = 0,
    Paused = 1,
    NoPause = 2,
    PausedByOther = 3,
    OverlayOver = 4,
    QuitQuestion = 5
  };
  enum Entry { Resume = 0, BackToShop, RestartLevel, Options, Help, BackToMainMenu, EntryCount };
  static constexpr float MenuY = -270.0f;
  // The panel's top, 300 above the screen's centre. "Paused by <name>"
  // stands over the panel, clear of the entries (they stay, disabled,
  // while the other player's pause holds the game).
  static constexpr float PanelY = -300.0f;
  static constexpr float NoticeGap = 12.0f;

  // `screens[e]` says whether the screen entry e leads to exists (options
  // and help); an entry without its screen stays disabled.
  InGameMenu(TorvalenQuitConfirmationMessage& quitBox, const bool (&screens)[EntryCount]);
  ~InGameMenu() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  bool isEntryEnabled(Entry e) { return menu.getEntry(entries[e])->isEnabled(); }

  VantelTorvalenMenu menu;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> dimmingPlane{0};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> panel{49};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> notice{550};

protected:
  void enterLocalState(int n) override;

private:
  void setEntry(Entry e, bool enabled);
  bool onStartingLevel() const;

  TorvalenQuitConfirmationMessage& quitBox;
  unsigned entries[EntryCount] = {};
  bool available[EntryCount] = {};
  int pauseValueLastFrame = 0;
  // The local state when the frame began (before its state changes).
  int localStateAtFrameStart = -1;
};
