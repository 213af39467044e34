/*
 * Builds the main menu's backgrounds, title and entry list, and drives them from the global state
 * machine. Mainmenu alone shows the title view, the sub-menu states show only the background, and
 * the quit question adds the solo background. Entries fire state-machine actions, and entries
 * whose screens are missing stay disabled. Continue is re-evaluated on every entry to the title
 * view: the profile slot list is read, now or once the global profile has loaded, and Continue is
 * enabled only for a loadable last slot. The three action classes at the end carry out Continue,
 * Multiplayer and the quit answer.
 */
#include "screens/MainMenu.h"

#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/GameMode.h"
#include "screens/FrontEndNetwork.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

using S = VantelStates;

namespace {
struct EntryInfo {
  VantelLocalizedStrings::Enum label;
  float extraOffset;
};
const EntryInfo kEntries[MainMenu::EntryCount] = {
    {VantelLocalizedStrings::MainMenu_Continue, -20.0f},
    {VantelLocalizedStrings::MainMenu_StartSingleplayer, 0.0f},
    {VantelLocalizedStrings::MainMenu_StartMultiplayer, 0.0f},
    {VantelLocalizedStrings::Help_Help, 0.0f},
    {VantelLocalizedStrings::Options_Options, 0.0f},
    {VantelLocalizedStrings::Credits_Credits, 0.0f},
    {VantelLocalizedStrings::MainMenu_Highscore, 0.0f},
    {VantelLocalizedStrings::MainMenu_Quit, 0.0f},
};
} // namespace

MainMenu::MainMenu(TorvalenQuitConfirmationMessage& box, const bool (&screens)[EntryCount])
    : FrontEndScreen(Hidden), quitBox(box) {
  for (int e = 0; e < EntryCount; ++e)
    available[e] = screens[e];
  // Continue and Quit are available regardless of screens; Continue still stays disabled until a
  // loadable save is found.
  available[Continue] = available[Quit] = true;

  // Both backgrounds are built now and only faded per state; the solo background shows behind the
  // quit question.
  placeFullScreen(mainBackground, "textures/gui/menu_main_bg.dds");
  placeFullScreen(soloBackground, "textures/gui/menu_bg_solo.dds");
  useMenuFadeTime(title);
  title.setFont(VantelFont::Huge);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  title.setStringID(VantelLocalizedStrings::MainMenu_Title);
  // Centred over the entries, which the list centres on the same x (both
  // placed in the layout's pixels).
  title.scaleWithResolution = true;
  title.setAlignment(TextAlignment::Center);
  title.setRelativeXPos(ScreenEdge::Center, 80.0f);
  title.setRelativeYPos(ScreenEdge::Top, 55.0f);

  menu.init(nullptr, 200.0f, ScreenEdge::Top, 80.0f);
  for (int e = 0; e < EntryCount; ++e)
    entries[e] = menu.addMenuEntry(kEntries[e].label, kEntries[e].extraOffset, nullptr, 0.0f, 0.0f,
                                   VantelFont::Medium, VString());
  menu.addSelectedAction(entries[Continue], new ContinueLastSlotAction());
  // Single player sets the game-mode menu states and clears Mainmenu, so the title view gives way.
  menu.addSelectedAction(entries[StartSingleplayer],
                         new VantelSetStatesAction({S::SinglePlayer, S::GameModeMenu}));
  menu.addSelectedAction(entries[StartSingleplayer], new VantelUnSetStateAction(S::Mainmenu));
  menu.addSelectedAction(entries[StartMultiplayer], new MultiplayerAction());
  const struct {
    Entry entry;
    S::Enum state;
  } subMenus[] = {
      {Help, S::HelpScreen}, {Options, S::OptionsMenu}, {Credits, S::Credits}, {Highscore, S::Highscore}};
  // Each sub-menu entry sets its state and clears Mainmenu; the SubMenu slot below then keeps only
  // the background.
  for (const auto& sub : subMenus) {
    menu.addSelectedAction(entries[sub.entry], new VantelSetStatesAction({sub.state}));
    menu.addSelectedAction(entries[sub.entry], new VantelUnSetStateAction(S::Mainmenu));
  }
  menu.addSelectedAction(entries[Quit], new VantelSetStatesAction({S::QuitMessage}));
  menu.addMenuVisibleGlobalState({S::Mainmenu});
  menu.addMenuInVisibleGlobalState({S::Mainmenu, S::EndSlideshow});
  menu.addMenuInVisibleGlobalState({S::Mainmenu, S::PressStart});
  menu.addMenuInVisibleGlobalState({S::Mainmenu, S::QuitMessage});
  menu.setActive(true);
  // Entries without a screen are disabled once, here; later refreshes touch only Continue.
  for (int e = 0; e < EntryCount; ++e)
    if (!available[e])
      menu.disableMenuEntry(entries[e]);

  setDefaultLocalState(Hidden);
  addStateSlot({S::Mainmenu}, Title, Hidden);
  // With PressStart or EndSlideshow on top of Mainmenu, the menu hides, and options or help opened
  // in a game keep it hidden too.
  addStateSlot({S::Mainmenu, S::PressStart}, Hidden, Hidden);
  addStateSlot({S::Mainmenu, S::EndSlideshow}, Hidden, Hidden);
  // Each sub-menu state shows the background without the title.
  for (S::Enum sub : {S::DifficultySelectionMenu, S::GameModeMenu, S::SlotSelection, S::MultiplayerMenu,
                      S::OptionsMenu, S::HelpScreen, S::Highscore})
    addStateSlot({sub}, SubMenu, Hidden);
  addStateSlot({S::InGame, S::OptionsMenu}, Hidden, Hidden);
  addStateSlot({S::InGame, S::HelpScreen}, Hidden, Hidden);
  addStateSlot({S::Mainmenu, S::QuitMessage}, QuitQuestion, Hidden);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

MainMenu::~MainMenu() {
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  // The profile callbacks may still hold this screen if it is destroyed while waiting, so all
  // three are deregistered.
  ProfileSlotsChangedCallback.DeregisterCallback(this);
  GlobalProfileLoadedCallback.DeregisterCallback(this);
}

void MainMenu::enterLocalState(int n) {
  switch (n) {
  case Title:
    fade(mainBackground, Fade::In);
    fade(soloBackground, Fade::Out);
    fade(title, Fade::In);
    // Continue is disabled first and re-enabled from the profile callbacks.
    refreshContinueEntry();
    menu.setSelectedToFirstElement();
    // Entering the title view ends any network session and peer.
    FrontEndNetwork::endSessionAndPeer();
    // The entries take the player's choice from now on.
    Vision::Error.SystemMessage("MainMenu: the main menu shows");
    break;
  case SubMenu:
    fade(mainBackground, Fade::In);
    fade(soloBackground, Fade::Out);
    fade(title, Fade::Out);
    break;
  case QuitQuestion:
    fade(mainBackground, Fade::In);
    fade(soloBackground, Fade::In);
    fade(title, Fade::Out);
    // Here Yes quits the application; InGameMenu sets different Yes actions when it asks.
    quitBox.setYesActions({new VantelWantsToQuitAction()});
    break;
  case Hidden:
    fade(mainBackground, Fade::Out);
    fade(soloBackground, Fade::Out);
    fade(title, Fade::Out);
    break;
  default:
    break;
  }
}

void MainMenu::refreshContinueEntry() {
  menu.disableMenuEntry(entries[Continue]);
  if (!gProfileManager)
    return;
  // With the global profile loaded, the slot list is read and the slots event fired at once,
  // reaching onSlotsChanged through the callback just registered; otherwise the screen waits for
  // GlobalProfileLoadedCallback and takes the same path from there.
  if (gProfileManager->isGlobalLoaded()) {
    ProfileSlotsChangedCallback.RegisterCallback(this);
    gProfileManager->readSlotList();
    Vantel::fireWithoutData(ProfileSlotsChangedCallback);
  } else {
    GlobalProfileLoadedCallback.RegisterCallback(this);
  }
}

void MainMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    recentreFullScreen(mainBackground);
    recentreFullScreen(soloBackground);
  } else if (data->m_pSender == &GlobalProfileLoadedCallback) {
    // Each profile callback deregisters itself when it fires, so one refresh handles one event of
    // each.
    GlobalProfileLoadedCallback.DeregisterCallback(this);
    ProfileSlotsChangedCallback.RegisterCallback(this);
    if (gProfileManager)
      gProfileManager->readSlotList();
    Vantel::fireWithoutData(ProfileSlotsChangedCallback);
  } else if (data->m_pSender == &ProfileSlotsChangedCallback) {
    ProfileSlotsChangedCallback.DeregisterCallback(this);
    onSlotsChanged();
  }
}

void MainMenu::onSlotsChanged() {
  // Continue is offered only for a save that exists and reads cleanly; it
  // is loaded when the player picks Continue.
  const bool offered = gProfileManager && gProfileManager->lastSlotExists() &&
                       gProfileManager->canLoadSlot(gProfileManager->globalProfile.lastSlot, true);
  if (offered)
    menu.enableMenuEntry(entries[Continue]);
  else
    menu.disableMenuEntry(entries[Continue]);
  // A save found while the title screen already shows (the global profile
  // arrived late) becomes the selected entry, as it would have been had it
  // been known when the screen came up.
  if (offered && getLocalState() == Title)
    menu.setSelectedToFirstElement();
}

void ContinueLastSlotAction::executeAction() {
  // A failed load leaves the states and the menu untouched.
  if (!gProfileManager || !gProfileManager->loadSlot(gProfileManager->globalProfile.lastSlot, true))
    return;
  // Loads into the shop hub in story mode.
  VantelStateMachine::GlobalManager().setStates(
      {S::ShopKeeperLevel, S::SinglePlayer, S::ChillOutArea, S::Loading, S::Storymode});
  SetGameModeAction(GameMode::Storymode).executeAction();
}

void MultiplayerAction::executeAction() {
  // Opens the game-mode menu for multiplayer and leaves the title view.
  VantelStateMachine::GlobalManager().setStates({S::Multiplayer, S::GameModeMenu});
  VantelStateMachine::GlobalManager().unSetState(S::Mainmenu);
}

void VantelWantsToQuitAction::executeAction() {
  // Without an application object, nothing happens.
  if (VisionApp_cl* app = Vision::GetApplication())
    app->Quit();
}
