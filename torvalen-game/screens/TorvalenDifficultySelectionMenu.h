#pragma once
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"

// Easy, normal or hard before a game starts, and back. Choosing stores the
// difficulty, resets both players' gold, items and equipment and starts
// the game: a new story with its intro, free play at the hub's map, or the
// internet quick-match search.
class TorvalenDifficultySelectionMenu : public FrontEndScreen {
public:
  enum LocalState { Shown = 0, Hidden = 1 };
  enum Entry { Easy = 0, Normal, Hard, Back, EntryCount };

  TorvalenDifficultySelectionMenu();
  ~TorvalenDifficultySelectionMenu() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  unsigned getEntryIndex(Entry e) const { return entries[e]; }

  VantelTorvalenMenu menu;
  VantelText<VantelGUIObjectStateAnimationPolicy, VantelLocalizedTextProviderPolicy> title{100};

protected:
  void enterLocalState(int n) override;

private:
  unsigned entries[EntryCount] = {};
};

class TorvalenDifficultySelectAction : public VantelActionBase {
public:
  explicit TorvalenDifficultySelectAction(int difficulty) : difficulty(difficulty) {}
  void executeAction() override;
  int difficulty; // 0 easy, 1 normal, 2 hard
};

// Back to where the difficulty was asked from: the slot selection (story),
// the game-mode menu (free play alone) or the multiplayer menu.
class DifficultySelectBackAction : public VantelActionBase {
public:
  void executeAction() override;
};
