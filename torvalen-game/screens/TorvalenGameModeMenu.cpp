/*
 * Builds the screen shown after single player or multiplayer is picked: a menu with Story,
 * Freeplay and Back entries and two titles, each showing only with its own player-count state plus
 * GameModeMenu. Each mode entry first stores the mode with SetGameModeAction, then runs
 * TorvalenStartGameModeAction, which reads the mode back from the player manager to pick the next
 * state. While Shown, the screen listens on VantelCallback2 for a back press. Free play stays
 * disabled until the global profile is loaded, waiting on GlobalProfileLoadedCallback if needed.
 */
#include "screens/TorvalenGameModeMenu.h"

#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/MultiplayerLobbyPlatformAdapter.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

// Without a level info manager the starting level is 0, so freePlayAvailable then compares the
// profile's level with 0.
int startingLevel() {
  return VantelLevelInfoManager::sGlobalManager ? VantelLevelInfoManager::sGlobalManager->getStartingLevelID()
                                                : 0;
}

// The added state differs from the default only in its fourth value, 1.0 instead of 0.0, and
// applies only when both the given player-count state and GameModeMenu are set. So of the two
// titles only the one for the chosen player count takes it.
void placeTitle(TorvalenGameModeMenu::Title& title, VantelLocalizedStrings::Enum text, S::Enum players) {
  title.setFont(VantelFont::Huge);
  title.setAlignment(TextAlignment::Center);
  title.setColor(Vantel::VantelTitleColor);
  title.setStringID(text);
  title.scaleWithResolution = true;
  title.setRelativeXEdge(ScreenEdge::Center);
  title.setRelativeYEdge(ScreenEdge::Top);
  title.setDefaultState(80.0f, 55.0f, 1.0f, 0.0f, Vantel::MenuBlendTime, 0);
  title.addState({players, S::GameModeMenu}, 80.0f, 55.0f, 1.0f, 1.0f, Vantel::MenuBlendTime, 0, 0);
}
} // namespace

TorvalenGameModeMenu::TorvalenGameModeMenu() : FrontEndScreen(Hidden) {
  menu.init(nullptr, 200.0f, ScreenEdge::Top, 80.0f);
  // rows is indexed by Entry, so its order must match Story, Freeplay, Back. Only Back gets a
  // nonzero extra offset.
  const struct {
    VantelLocalizedStrings::Enum label;
    float extraOffset;
  } rows[EntryCount] = {{VantelLocalizedStrings::MainMenu_Story, 0.0f},
                        {VantelLocalizedStrings::MainMenu_Freeplay, 0.0f},
                        {VantelLocalizedStrings::Common_Back, 50.0f}};
  // The handle returned by addMenuEntry is kept per Entry. enableMenuEntry, disableMenuEntry and
  // isEntryEnabled all work through these handles, not through the Entry values.
  for (int e = 0; e < EntryCount; ++e)
    entries[e] = menu.addMenuEntry(rows[e].label, rows[e].extraOffset, nullptr, 0.0f, 0.0f,
                                   VantelFont::Medium, VString());
  // SetGameModeAction is added before TorvalenStartGameModeAction because the latter decides by
  // the mode that getGameMode returns.
  menu.addSelectedAction(entries[Story], new SetGameModeAction(GameMode::Storymode));
  menu.addSelectedAction(entries[Story], new TorvalenStartGameModeAction());
  menu.addSelectedAction(entries[Freeplay], new SetGameModeAction(GameMode::Freeplay));
  menu.addSelectedAction(entries[Freeplay], new TorvalenStartGameModeAction());
  menu.addSelectedAction(entries[Back], new GameModeMenuBackAction());
  menu.addMenuVisibleGlobalState({S::GameModeMenu});
  menu.addMenuInVisibleGlobalState({S::Mainmenu});
  menu.setActive(true);
  menu.setSelectedToFirstElement();

  placeTitle(singlePlayerTitle, VantelLocalizedStrings::MainMenu_StartSingleplayer, S::SinglePlayer);
  placeTitle(multiplayerTitle, VantelLocalizedStrings::MainMenu_StartMultiplayer, S::Multiplayer);

  // Shown is entered when either player-count state is set together with GameModeMenu. Mainmenu
  // leads to Hidden, where enterLocalState drops the back-press listener.
  setDefaultLocalState(Hidden);
  addStateSlot({S::SinglePlayer, S::GameModeMenu}, Shown, Hidden);
  addStateSlot({S::Multiplayer, S::GameModeMenu}, Shown, Hidden);
  addStateSlot({S::Mainmenu}, Hidden, Hidden);
}

// Both callbacks are deregistered because enterLocalState can leave either one registered, for
// example while Shown or while the profile is still loading.
TorvalenGameModeMenu::~TorvalenGameModeMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  GlobalProfileLoadedCallback.DeregisterCallback(this);
}

// Example: with a starting level of 1, a loaded profile at levelId 1 keeps free play off, and one
// at levelId 3 turns it on. Without a profile manager or a loaded profile the result is false.
bool TorvalenGameModeMenu::freePlayAvailable() {
  return gProfileManager && gProfileManager->isGlobalLoaded() &&
         gProfileManager->globalProfile.levelId != startingLevel();
}

void TorvalenGameModeMenu::refreshFreePlay() {
  if (freePlayAvailable())
    menu.enableMenuEntry(entries[Freeplay]);
  else
    menu.disableMenuEntry(entries[Freeplay]);
}

void TorvalenGameModeMenu::enterLocalState(int n) {
  if (n == Shown) {
    if (gProfileManager && gProfileManager->isGlobalLoaded()) {
      refreshFreePlay();
    } else {
      menu.disableMenuEntry(entries[Freeplay]);
      GlobalProfileLoadedCallback.RegisterCallback(this);
    }
    Vantel::VantelCallback2.RegisterCallback(this);
  } else if (n == Hidden) {
    // Only the back-press listener is dropped here. A pending profile-loaded registration stays
    // and removes itself when it fires.
    Vantel::VantelCallback2.DeregisterCallback(this);
  }
}

void TorvalenGameModeMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // The input of both players is read together, and any nonzero back value resets the global
  // states to Mainmenu.
  if (data->m_pSender == &Vantel::VantelCallback2) {
    if (VantelInputManager::sGlobalManager &&
        VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).backPressed != 0.0f)
      machine().resetStates({S::Mainmenu});
  } else if (data->m_pSender == &GlobalProfileLoadedCallback) {
    // Deregistered on the first notification, since one loaded profile is enough to decide the
    // Freeplay entry.
    GlobalProfileLoadedCallback.DeregisterCallback(this);
    refreshFreePlay();
  }
}

// Single player goes to slot selection for story, or to difficulty selection at the starting level
// for free play. Multiplayer starts a private match if PrivateMatch is set, otherwise it opens the
// multiplayer menu. Every path ends by clearing GameModeMenu.
void TorvalenStartGameModeAction::executeAction() {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  const int mode = players ? int(players->getGameMode()) : 0;
  if (machine().isStateSet(S::SinglePlayer)) {
    if (mode == GameMode::Storymode) {
      machine().setState(S::SlotSelection);
    } else if (mode == GameMode::Freeplay) {
      machine().setState(S::DifficultySelectionMenu);
      if (players)
        players->setCurrentLevelID(startingLevel());
    }
  } else if (machine().isStateSet(S::Multiplayer)) {
    if (machine().isStateSet(S::PrivateMatch)) {
      MultiplayerLobbyPlatformAdapter::GlobalManager().startPrivateMatch();
    } else {
      // Here free play is detected from the Freeplay state rather than from the mode read above.
      // The player manager's global state is reset and it is moved to the starting level before
      // the multiplayer menu opens.
      if (machine().isStateSet(S::Freeplay) && players) {
        players->resetGlobalState();
        players->setCurrentLevelID(startingLevel());
      }
      machine().setState(S::MultiplayerMenu);
    }
  }
  machine().unSetState(S::GameModeMenu);
}

// The Back entry does the same as a back press in OnHandleCallback: only Mainmenu is set
// afterwards.
void GameModeMenuBackAction::executeAction() {
  machine().resetStates({S::Mainmenu});
}
