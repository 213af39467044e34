#pragma once
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"

// Story or free play, after single player or multiplayer was chosen in the
// main menu. Free play is offered once the player's global profile has got
// past the story's first level.
class TorvalenGameModeMenu : public FrontEndScreen {
public:
  enum LocalState { Shown = 0, Hidden = 1 };
  enum Entry { Story = 0, Freeplay, Back, EntryCount };

  TorvalenGameModeMenu();
  ~TorvalenGameModeMenu() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  bool isEntryEnabled(Entry e) { return menu.getEntry(entries[e])->isEnabled(); }
  unsigned getEntryIndex(Entry e) const { return entries[e]; }
  // Free play is on offer: the global profile is loaded and lies beyond the
  // story's starting level.
  static bool freePlayAvailable();

  VantelTorvalenMenu menu;
  using Title = VantelText<VantelGUIObjectStateAnimationPolicy, VantelLocalizedTextProviderPolicy>;
  Title singlePlayerTitle{100};
  Title multiplayerTitle{100};

protected:
  void enterLocalState(int n) override;

private:
  void refreshFreePlay();

  unsigned entries[EntryCount] = {};
};

// Starts the chosen mode: the slot selection (story) or the difficulty
// (free play) for one player; the multiplayer menu, or a private match,
// for two.
class TorvalenStartGameModeAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Back to the main menu alone.
class GameModeMenuBackAction : public VantelActionBase {
public:
  void executeAction() override;
};
