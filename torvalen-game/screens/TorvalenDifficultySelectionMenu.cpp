/*
 * Builds the difficulty screen's four-entry menu and its title, and carries out the choice through
 * the global state machine. The constructor links the easy, normal and hard entries to a
 * TorvalenDifficultySelectAction that holds the entry's number. It links the back entry to
 * DifficultySelectBackAction, and its state slots show the screen only in DifficultySelectionMenu.
 * While the screen is shown, it listens to VantelCallback2 so that a back input from either player
 * runs the same back action as the menu entry. Both actions end by clearing
 * DifficultySelectionMenu, which hides the screen again.
 */
#include "screens/TorvalenDifficultySelectionMenu.h"

#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "screens/MultiplayerLobbyPlatformAdapter.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}
} // namespace

TorvalenDifficultySelectionMenu::TorvalenDifficultySelectionMenu() : FrontEndScreen(Hidden) {
  menu.init(nullptr, 200.0f, ScreenEdge::Top, 80.0f);
  const struct {
    VantelLocalizedStrings::Enum label;
    float extraOffset;
  } rows[EntryCount] = {{VantelLocalizedStrings::Common_Difficulty_Easy, 0.0f},
                        {VantelLocalizedStrings::Common_Difficulty_Normal, 0.0f},
                        {VantelLocalizedStrings::Common_Difficulty_Hard, 0.0f},
                        {VantelLocalizedStrings::Common_Back, 50.0f}};
  for (int e = 0; e < EntryCount; ++e)
    entries[e] = menu.addMenuEntry(rows[e].label, rows[e].extraOffset, nullptr, 0.0f, 0.0f,
                                   VantelFont::Medium, VString());
  // The loop relies on Easy, Normal and Hard being 0, 1 and 2, because the action casts that
  // number straight to Difficulty::Enum.
  for (int d = Easy; d <= Hard; ++d)
    menu.addSelectedAction(entries[d], new TorvalenDifficultySelectAction(d));
  menu.addSelectedAction(entries[Back], new DifficultySelectBackAction());
  menu.addMenuVisibleGlobalState({S::DifficultySelectionMenu});
  menu.addMenuInVisibleGlobalState({S::Mainmenu});
  menu.setActive(true);

  title.setFont(VantelFont::Huge);
  title.setAlignment(TextAlignment::Center);
  title.setColor(Vantel::VantelTitleColor);
  title.setStringID(VantelLocalizedStrings::Common_Difficulty);
  title.scaleWithResolution = true;
  title.setRelativeXEdge(ScreenEdge::Center);
  title.setRelativeYEdge(ScreenEdge::Top);
  title.setDefaultState(80.0f, 55.0f, 1.0f, 0.0f, Vantel::MenuBlendTime, 0);
  title.addState({S::DifficultySelectionMenu}, 80.0f, 55.0f, 1.0f, 1.0f, Vantel::MenuBlendTime, 0, 0);

  setDefaultLocalState(Hidden);
  addStateSlot({S::DifficultySelectionMenu}, Shown, Hidden);
  addStateSlot({S::Mainmenu}, Hidden, Hidden);
  addStateSlot({S::InGame, S::Multiplayer}, Hidden, Hidden);
}

TorvalenDifficultySelectionMenu::~TorvalenDifficultySelectionMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void TorvalenDifficultySelectionMenu::enterLocalState(int n) {
  // Each opening starts the cursor on Easy. Listening only while shown keeps a hidden screen from
  // answering the back input.
  if (n == Shown) {
    menu.setSelectedToFirstElement();
    Vantel::VantelCallback2.RegisterCallback(this);
  } else if (n == Hidden) {
    Vantel::VantelCallback2.DeregisterCallback(this);
  }
}

void TorvalenDifficultySelectionMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // The input manager may not exist yet, so its pointer is tested before GlobalManager is called.
  if (!data || data->m_pSender != &Vantel::VantelCallback2 || !VantelInputManager::sGlobalManager)
    return;
  // A temporary action runs the same steps as the back entry.
  if (VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).backPressed != 0.0f)
    DifficultySelectBackAction().executeAction();
}

void TorvalenDifficultySelectAction::executeAction() {
  // Without a player manager the difficulty is not stored, but the state changes below still
  // happen.
  if (VantelPlayerManager* players = VantelPlayerManager::sGlobalManager) {
    players->setDifficulty(Difficulty::Enum(difficulty));
    players->resetGlobalState();
  }
  if (machine().isStateSet(S::Storymode)) {
    // The new playthrough's slot was written when it was chosen, before the
    // difficulty was known and the players were reset: it takes both now,
    // so that continuing it before the first level ends starts as chosen.
    if (gProfileManager && gProfileManager->getCurrentSlot() >= 0)
      gProfileManager->saveSlot(
          gProfileManager
              ->slotFileName(gProfileManager->getCurrentSlot(), !machine().isStateSet(S::Multiplayer))
              .AsChar());
    // A new story starts with its intro cut-scene.
    machine().setStates({S::PressStart, S::Loading, S::IntroCutscene});
  } else if (machine().isStateSet(S::Freeplay)) {
    // A quick match hands over to the lobby adapter's internet search and sets no states here.
    // Every path still clears the menu state below.
    if (machine().isStateSet(S::QuickMatch))
      MultiplayerLobbyPlatformAdapter::GlobalManager().requestInternetMode();
    else
      machine().setStates({S::ShopKeeperLevel, S::Map, S::Loading});
  }
  machine().unSetState(S::DifficultySelectionMenu);
}

void DifficultySelectBackAction::executeAction() {
  if (machine().isStateSet(S::Storymode)) {
    machine().setState(S::SlotSelection);
  } else if (machine().isStateSet(S::Freeplay)) {
    if (machine().isStateSet(S::SinglePlayer)) {
      machine().setState(S::GameModeMenu);
      machine().unSetState(S::Freeplay);
    } else if (machine().isStateSet(S::Multiplayer)) {
      machine().setState(S::MultiplayerMenu);
      machine().unSetState(S::LocalMultiplayer);
    }
  }
  machine().unSetState(S::DifficultySelectionMenu);
}
