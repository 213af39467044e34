/*
 * Drives the pause menu from the global state machine. The constructor builds the panel, the six
 * entries and their actions, and maps sets of global states onto the local states. enterLocalState
 * pauses the game, fades the dimming plane, panel and notice, and enables or disables entries; in
 * a network game it also tells the other machine about the pause. OnHandleCallback handles three
 * events: the frame start records the local state, VantelCallback4 reads the pause key and opens
 * or closes the menu on a new press, and losing window focus opens the menu during play.
 */
#include "screens/InGameMenu.h"

#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/FrontEndNetwork.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}
// The dimming plane's opacity under a menu over the running game.
constexpr float kDimmed = 0.4f;
} // namespace

// Entries other than Options and Help are always available; for those two, screens decides.
// Example: with screens[Options] false, available[Options] is false, and setEntry can never enable
// Options.
InGameMenu::InGameMenu(TorvalenQuitConfirmationMessage& box, const bool (&screens)[EntryCount])
    : FrontEndScreen(NoPause), quitBox(box) {
  for (int e = 0; e < EntryCount; ++e)
    available[e] = screens[e] || (e != Options && e != Help);

  placeDimmingPlane(dimmingPlane);
  useMenuFadeTime(panel);
  panel.scaleToScreen = true;
  panel.scaleWithResolution = true;
  panel.loadTexture("textures/gui/menu_ingame.dds");
  // The panel is centred horizontally by shifting it left by half its reference width.
  panel.setRelativeXPos(ScreenEdge::Center, -panel.referenceWidth * 0.5f);
  panel.setRelativeYPos(ScreenEdge::Center, PanelY);
  useMenuFadeTime(notice);
  notice.scaleWithResolution = true;
  notice.setFont(VantelFont::Small);
  notice.setAlignment(TextAlignment::Center);
  notice.setRelativeXPos(ScreenEdge::Center, 0.0f);
  // The line (1.1 x the 42-pixel font) just above the panel's top.
  notice.setRelativeYPos(ScreenEdge::Center, PanelY - NoticeGap - 42.0f * 1.1f);

  menu.init("", MenuY, ScreenEdge::Center, 0.0f);
  const VString highlight("textures/gui/elements/selection_ingamemenu.dds");
  const VantelLocalizedStrings::Enum labels[EntryCount] = {VantelLocalizedStrings::InGameMenu_Resume,
                                                           VantelLocalizedStrings::InGameMenu_BackToShop,
                                                           VantelLocalizedStrings::InGameMenu_RestartLevel,
                                                           VantelLocalizedStrings::Options_Options,
                                                           VantelLocalizedStrings::Help_Help,
                                                           VantelLocalizedStrings::InGameMenu_BackToMainMenu};
  // entries[e] keeps the handle addMenuEntry returns; every later enable, disable and action goes
  // through it, indexed by Entry.
  for (int e = 0; e < EntryCount; ++e)
    entries[e] = menu.addMenuEntry(labels[e], 0.0f, nullptr, 0.0f, 0.0f, VantelFont::Medium, highlight);
  // One entry can carry several actions: Resume both clears MenuVisible and unpauses.
  menu.addSelectedAction(entries[Resume], new VantelUnSetStateAction(S::MenuVisible));
  menu.addSelectedAction(entries[Resume], new VantelUnPauseGameAction());
  menu.addSelectedAction(entries[BackToShop], new VantelBackToShopAction());
  // Restart sets RestartCurrentLevel and Loading, clears the pause and death states, then runs the
  // restart action.
  menu.addSelectedAction(entries[RestartLevel],
                         new VantelSetStatesAction({S::RestartCurrentLevel, S::Loading}));
  menu.addSelectedAction(
      entries[RestartLevel],
      new VantelUnSetStatesAction({S::BossFight, S::MenuVisible, S::PlayerDead, S::DeathCamPlaying}));
  menu.addSelectedAction(entries[RestartLevel], new VantelRestartLevelAction());
  menu.addSelectedAction(entries[Options], new VantelSetStatesAction({S::OptionsMenu}));
  menu.addSelectedAction(entries[Help], new VantelSetStatesAction({S::HelpScreen}));
  menu.addSelectedAction(entries[BackToMainMenu], new VantelSetStatesAction({S::QuitMessage}));
  // The list shows with MenuVisible and hides while options, help or the quit box sits over the
  // running game.
  menu.addMenuVisibleGlobalState({S::MenuVisible});
  menu.addMenuInVisibleGlobalState({S::InGame, S::MenuVisible, S::OptionsMenu});
  menu.addMenuInVisibleGlobalState({S::InGame, S::MenuVisible, S::HelpScreen});
  menu.addMenuInVisibleGlobalState({S::InGame, S::MenuVisible, S::QuitMessage});
  menu.setActive(true);

  setDefaultLocalState(NoPause);
  // InGame alone maps to Playing and InGame with MenuVisible to Paused; NoPause is the fallback
  // for everything else.
  addStateSlot({S::InGame}, Playing, NoPause);
  addStateSlot({S::InGame, S::MenuVisible}, Paused, NoPause);
  // These combinations map to NoPause, and OnHandleCallback acts on the pause key only in Playing
  // and Paused, so the key does nothing here.
  for (const VantelGlobalStates& states :
       {VantelGlobalStates{S::InGame, S::ConnectionLost}, VantelGlobalStates{S::InGame, S::PressStart},
        VantelGlobalStates{S::InGame, S::PlayerDead}, VantelGlobalStates{S::InGame, S::LevelComplete},
        VantelGlobalStates{S::Cutscene}, VantelGlobalStates{S::IntroCutscene},
        // The drop-in question: its Back is the pause key, which answers it
        // and must not pause the game as well.
        VantelGlobalStates{S::InGame, S::DropIn}})
    addStateSlot(states, NoPause, NoPause);
  // The other machine's pause in a network game shows the panel with its entries disabled.
  addStateSlot({S::InGame, S::Multiplayer, S::NetworkSessionOtherPaused, S::NetworkMultiplayer},
               PausedByOther, NoPause);
  // An overlay over the pause menu hides the panel but keeps the dimming plane, because
  // OverlayOver does not fade the plane.
  addStateSlot({S::InGame, S::MenuVisible, S::OptionsMenu}, OverlayOver, NoPause);
  addStateSlot({S::InGame, S::MenuVisible, S::HelpScreen}, OverlayOver, NoPause);
  // The quit question can also come up while the other player holds the pause.
  addStateSlot({S::InGame, S::MenuVisible, S::QuitMessage}, QuitQuestion, NoPause);
  addStateSlot(
      {S::InGame, S::Multiplayer, S::NetworkSessionOtherPaused, S::NetworkMultiplayer, S::QuitMessage},
      QuitQuestion, NoPause);

  // Registered for the object's whole life, so frame starts, the pause key and focus loss are
  // watched in every state.
  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelCallback4.RegisterCallback(this);
  Vantel::VantelOnWindowDeactivated.RegisterCallback(this);
}

InGameMenu::~InGameMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelCallback4.DeregisterCallback(this);
  Vantel::VantelOnWindowDeactivated.DeregisterCallback(this);
}

void InGameMenu::setEntry(Entry e, bool enabled) {
  // An entry is enabled only if the caller asks and its screen exists; any other case disables it,
  // so a call with true can still disable.
  if (enabled && available[e])
    menu.enableMenuEntry(entries[e]);
  else
    menu.disableMenuEntry(entries[e]);
}

bool InGameMenu::onStartingLevel() const {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // True only in story mode on the starting level, where Back to shop is disabled; if either
  // manager is missing, it is false.
  return players && levels && players->getGameMode() == GameMode::Storymode &&
         players->getCurrentLevelID() == levels->getStartingLevelID();
}

void InGameMenu::enterLocalState(int n) {
  // The state is stored before the entry work, as the work may ask for it.
  currentLocalState = n;
  const bool network = machine().isStateSet(S::NetworkMultiplayer);
  switch (n) {
  case Paused: {
    Vantel::pauseGame();
    dimmingPlane.fadeTo(kDimmed);
    panel.fadeIn();
    // Back from the other player's pause (a press of this player's that
    // waited under it): the notice goes.
    notice.fadeOut();
    // Resume, restart, help and options are requested on, subject to availability; BackToMainMenu
    // is not touched here.
    for (Entry e : {Resume, RestartLevel, Help, Options})
      setEntry(e, true);
    setEntry(BackToShop, !onStartingLevel());
    if (network) {
      // A network client can neither restart nor go back to the shop.
      if (FrontEndNetwork::isClient()) {
        setEntry(RestartLevel, false);
        setEntry(BackToShop, false);
      }
      // The pause is sent only in a network game; Playing and NoPause send its release.
      FrontEndNetwork::sendPause(true);
    }
    menu.setSelectedToFirstElement();
    break;
  }
  case PausedByOther:
    Vantel::pauseGame();
    dimmingPlane.fadeTo(kDimmed);
    panel.fadeIn();
    // All entries but BackToMainMenu are disabled; that entry keeps whatever state it had.
    for (Entry e : {Resume, BackToShop, RestartLevel, Options, Help})
      setEntry(e, false);
    // The notice text is rebuilt each time from the other player's name.
    notice.setFormattedText("Paused by %s", FrontEndNetwork::otherPlayerName());
    notice.fadeIn();
    break;
  case OverlayOver:
    notice.fadeOut();
    panel.fadeOut();
    break;
  case QuitQuestion:
    // The quit box's Yes actions are set each time the question comes up, since MainMenu sets its
    // own on the box it holds: here Yes resets to the main menu and leaves the network session.
    quitBox.setYesActions({new VantelResetStatesAction(S::Mainmenu), new VantelQuitNetworkAction()});
    panel.fadeOut();
    break;
  case Playing:
  case NoPause:
    // Leaving the pause hides everything; in a network game the other machine is told the pause
    // ended.
    dimmingPlane.fadeOut();
    panel.fadeOut();
    notice.fadeOut();
    if (network)
      FrontEndNetwork::sendPause(false);
    break;
  default:
    break;
  }
}

void InGameMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2) {
    // The pause-key branch compares against this value to ignore a press in a frame where the
    // local state changed.
    localStateAtFrameStart = currentLocalState;
  } else if (data->m_pSender == &Vantel::VantelCallback4) {
    if (!VantelInputManager::sGlobalManager)
      return;
    const float value =
        VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).trigger13Pressed;
    // Edge detection: a press counts only when the trigger is non-zero now and the stored value
    // was zero. Example: values 0, 1, 1, 0, 1 give presses in the second and fifth frames.
    const bool press = value != 0.0f && pauseValueLastFrame == 0;
    pauseValueLastFrame = int(value);
    // A press in the frame the menu came to its state answered what was
    // shown before (the quit box's No, the options' Back, the drop-in
    // question's No are the same key): it neither resumes nor pauses.
    if (!press || currentLocalState != localStateAtFrameStart)
      return;
    // Playing opens the menu by setting MenuVisible; Paused unpauses and clears it. Any other
    // local state ignores the key.
    if (currentLocalState == Playing) {
      machine().setState(S::MenuVisible);
    } else if (currentLocalState == Paused) {
      Vantel::unpauseGame();
      machine().unSetState(S::MenuVisible);
    }
  } else if (data->m_pSender == &Vantel::VantelOnWindowDeactivated) {
    // Focus loss opens the menu only during play; in any other state it changes nothing.
    if (currentLocalState == Playing)
      machine().setState(S::MenuVisible);
  }
}
