#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"

class TorvalenQuitConfirmationMessage;

// The game-over overlay after the death camera: restart the level, back to
// the shop or back to the main menu. The game is paused while it shows; a
// player whose torvalen ran out gets a tip about torvalen beside the menu.
class DeadMenu : public FrontEndScreen {
public:
  enum LocalState { Shown = 0, Hidden = 1, QuitQuestion = 3 };
  enum Entry { RestartLevel = 0, BackToShop, BackToMainMenu, EntryCount };

  explicit DeadMenu(TorvalenQuitConfirmationMessage& quitBox);
  ~DeadMenu() override;

  bool isEntryEnabled(Entry e) { return menu.getEntry(entries[e])->isEnabled(); }

  VantelTorvalenMenu menu;
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> panel{500};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> tipImage{500};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> dimmingPlane{0};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{550};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap> tipText{
      550};

protected:
  void enterLocalState(int n) override;

private:
  TorvalenQuitConfirmationMessage& quitBox;
  unsigned entries[EntryCount] = {};
};
