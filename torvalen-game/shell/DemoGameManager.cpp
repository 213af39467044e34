#include "shell/DemoGameManager.h"

#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VMousePC.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/DebugManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobalStates.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelUserSettingsManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "screens/FrontEndNetwork.h"
#include "screens/LevelCompleteFlow.h"
#include "screens/MultiplayerLobbyPlatformAdapter.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenAchievementManager.h"
#include "screens/ShopHubLinks.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "shell/GameSettings.h"
#include "shell/ShellGlobals.h"
#include "shell/VantelPlayerCheatLevel.h"
#include "vehicles/VantelInputManager.h"

namespace {

VantelStateMachine& states() {
  return VantelStateMachine::GlobalManager();
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

// The three input blocks (player 1, player 2, any player).
void clearInputField(float PlayerInputState::*field) {
  if (!VantelInputManager::sGlobalManager)
    return;
  for (int block = 0; block < 3; ++block)
    VantelInputManager::GlobalManager().blocks[block].*field = 0.0f;
}

} // namespace

const bool (&DemoGameManager::mainMenuScreens())[MainMenu::EntryCount] {
  // Continue and Quit need no screen of their own.
  static const bool screens[MainMenu::EntryCount] = {true, true, true, true, true, true, true, true};
  return screens;
}

const bool (&DemoGameManager::pauseMenuScreens())[InGameMenu::EntryCount] {
  static const bool screens[InGameMenu::EntryCount] = {true, true, true, true, true, true};
  return screens;
}

namespace {
// A quit from the shop hub answers yes with a way back to the main menu that
// also leaves a network session.
void prepareHubQuitBox() {
  if (gGameManager)
    gGameManager->getQuitBox().setYesActions(
        {new VantelResetStatesAction(VantelStates::Mainmenu), new VantelQuitNetworkAction()});
}
} // namespace

DemoGameManager::DemoGameManager() {
  gPrepareHubQuitBox = &prepareHubQuitBox;
  VantelNameInputBox::saveSettings = &saveSettings;
  setDefaultLocalState(LocalNone);
  addStateSlot({VantelStates::Mainmenu}, LocalMainMenu, 0);
  addStateSlot({VantelStates::Intro}, LocalIntro, 0);
  addStateSlot({VantelStates::NetworkLobbyLAN}, LocalNetworkLobbyLAN, 0);
  addStateSlot({VantelStates::NetworkLobbyInternet}, LocalNetworkLobbyInternet, 0);
  addStateSlot({VantelStates::ShopKeeperLevel}, LocalShopKeeperLevel, 0);
  addStateSlot({VantelStates::InGame}, LocalInGame, 0);
  addStateSlot({VantelStates::Cutscene}, LocalCutscene, 0);
  addStateSlot({VantelStates::InGame, VantelStates::PlayerDead}, LocalPlayerDead, 0);
  addStateSlot({VantelStates::IntroCutscene}, LocalCutscene, 0);

  m_levelManager = std::make_unique<VantelLevelManager>(readString("overridelevel", "").AsChar());

  // The sound project: events, music cues and the effects category the
  // volumes apply to. A missing project is reported by the sound manager.
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->loadFMODProject("audio/audio.fev");

  // The volumes again, now that the sound project is loaded.
  VantelUserSettings& settings = VantelUserSettingsManager::GlobalManager().settings;
  settings.musicVolume = readInt("volumeMusic", 16);
  settings.sfxVolume = readInt("volumeSFX", 16);
  VantelUserSettingsManager::GlobalManager().applySettings(settings);

  // The language of game.cfg; a code the database does not list gives English.
  VantelStringLocalizationManager& localization = VantelStringLocalizationManager::GlobalManager();
  VantelLanguages::Enum language = localization.getLanguageID(readString("language", "de"));
  settings.language = language;
  localization.changeLanguage(language);

  gAchievementManager = new TorvalenAchievementManager();
  gProfileManager = new TorvalenPlayerProfileManager();

  applyStartDecision();
  mapKeys();

  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  Vantel::VantelOnWindowDeactivated.RegisterCallback(this);
  VantelPlayerCheatLevel::registerWithConsole();
  m_endSlideshow.loadSlides();

  m_localState = LocalNone;
  if (players())
    players()->resetGlobalState();
}

void DemoGameManager::dropLevelManager() {
  m_levelManager.reset();
}

void DemoGameManager::restoreLevelManager(const char* overrideLevel) {
  if (m_levelManager)
    return;
  m_levelManager = std::make_unique<VantelLevelManager>(overrideLevel);
  m_levelManager->onGlobalStatesChanged(states().getCurrentStates());
}

DemoGameManager::~DemoGameManager() {
  gPrepareHubQuitBox = nullptr;
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  Vantel::VantelOnWindowDeactivated.DeregisterCallback(this);
  delete gProfileManager;
  gProfileManager = nullptr;
  delete gAchievementManager;
  gAchievementManager = nullptr;
  MultiplayerLobbyPlatformAdapter::destroy();
}

void DemoGameManager::applyStartDecision() {
  m_startChoice = StartDecision::decide(readString("start", ""), gCommandLine);
  switch (m_startChoice) {
  case StartDecision::Choice::Level:
    states().setStates(
        {VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::Loading, VantelStates::Storymode});
    gProfileManager->newSlot(0, false);
    break;
  case StartDecision::Choice::Coop:
    // A developer start of ours: the story's level (or the scene that
    // "overridelevel" names) with two players at one machine, without the
    // shop's debug gold.
    states().setStates({VantelStates::InGame, VantelStates::Multiplayer, VantelStates::LocalMultiplayer,
                        VantelStates::Loading, VantelStates::Storymode});
    if (players())
      players()->setGameMode(GameMode::Storymode);
    gProfileManager->newSlot(0, false);
    break;
  case StartDecision::Choice::Menu:
    states().setState(VantelStates::Mainmenu);
    break;
  case StartDecision::Choice::Shop:
    states().setStates({VantelStates::ShopKeeperLevel, VantelStates::ChillOutArea, VantelStates::Multiplayer,
                        VantelStates::LocalMultiplayer, VantelStates::Storymode});
    if (players())
      players()->setGameMode(GameMode::Storymode);
    DebugManager::JustGimmeTheMoneyFactor = 0.7f;
    gProfileManager->newSlot(0, false);
    break;
  case StartDecision::Choice::Cutscene:
    // The story's first level has no cut-scene before it: its intro is the
    // story's, started as a new story starts it, so that its end drops the
    // buggy in. Without a level chosen the level manager would have no level
    // to load.
    states().setStates({VantelStates::SinglePlayer, VantelStates::Storymode, VantelStates::PressStart,
                        VantelStates::Loading, VantelStates::IntroCutscene});
    if (players() && players()->getCurrentLevelID() == 0)
      players()->setCurrentLevelID(gProfileManager->currentProfile.levelId);
    break;
  case StartDecision::Choice::ConnectLobby:
    // The network session follows the invitation from here; one that names
    // no lobby starts the game as usual instead of showing nothing.
    if (VantelNetworkManager::sGlobalManager &&
        VantelNetworkManager::sGlobalManager->connectToInvitedLobby(VString(gCommandLine)))
      break;
    Vision::Error.Warning("The invitation on the command line names no lobby that can be joined; starting with "
                          "the intro.");
    states().setState(VantelStates::Intro);
    break;
  case StartDecision::Choice::Intro:
    states().setState(VantelStates::Intro);
    break;
  }
}

void DemoGameManager::mapKeys() {
  VisKey_cl& keyboard = VInputDeviceManagerPC::GetKeyboard();
  m_keyMap.MapInputDeviceControlValue(TriggerAlt, 0, keyboard, 81, KeyThreshold);
  m_keyMap.MapInputDeviceControlValue(TriggerAlt, 1, keyboard, 80, KeyThreshold);
  m_keyMap.MapInputDeviceControlValue(TriggerF4, 0, keyboard, 187, KeyThreshold);
  m_keyMap.MapInputDeviceControlValue(TriggerEnter, 0, keyboard, 87, KeyThreshold);
}

void DemoGameManager::setLocalState(int localState) {
  if (localState == m_localState)
    return;
  // A level is seen through the follow camera, whatever camera the menus
  // or the hub used before it.
  if (localState == LocalInGame && VantelCameraManager::sGlobalManager)
    VantelCameraManager::sGlobalManager->activateCamera(CameraType::FollowTarget);
  m_localState = localState;
}

int DemoGameManager::GetCallbackSortingKey(VisCallback_cl* callback) {
  return callback == &Vantel::VantelLevelCompleteCallback ? 10 : 0;
}

void DemoGameManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2)
    onFrame();
  else if (data->m_pSender == &Vantel::VantelLevelCompleteCallback)
    onLevelComplete(data);
  else if (data->m_pSender == &Vantel::VantelOnWindowDeactivated)
    onWindowDeactivated();
}

void DemoGameManager::onFrame() {
  skipKeys();
  bool alt = m_keyMap.GetTriggerState(TriggerAlt) > 0.0f;
  bool quitChord = alt && m_keyMap.GetTriggerState(TriggerF4) > 0.0f;
  if (quitChord && !m_quitChordDown) {
    FrontEndNetwork::endSessionAndPeer();
    if (VisionApp_cl* app = Vision::GetApplication())
      app->Quit();
  }
  m_quitChordDown = quitChord;
  bool fullScreenChord = alt && m_keyMap.GetTriggerState(TriggerEnter) > 0.0f;
  if (fullScreenChord && !m_fullScreenChordDown)
    toggleFullScreen();
  m_fullScreenChordDown = fullScreenChord;
}

void DemoGameManager::skipKeys() {
  if (!VantelInputManager::sGlobalManager)
    return;
  const PlayerInputState& any = VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both);
  // The loading screen's continue clears PressStart on the press, before or
  // after this handler in the frame: that press must not also skip the
  // intro it starts.
  const bool pressStart = states().isStateSet(VantelStates::PressStart);
  const bool continuedNow = m_pressStartBefore && !pressStart;
  m_pressStartBefore = pressStart;
  const bool accept = any.acceptPressed != 0.0f;
  const bool back = any.backPressed != 0.0f;
  if (m_localState == LocalIntro) {
    // The splash: accept, back, the further menu key (input 22, the drop-in
    // key) or a mouse button goes on to the main menu; the pause key does not.
    if (accept || back || any.trigger12Pressed != 0.0f || Vision::Mouse.IsLeftButtonPressed() ||
        Vision::Mouse.IsRightButtonPressed() || Vision::Mouse.IsMiddleButtonPressed())
      states().setState(VantelStates::Mainmenu);
    return;
  }
  const bool skip = accept || back || m_keyMap.GetTriggerState(TriggerAlt) > 0.0f;
  if (!skip)
    return;
  if (m_localState == LocalCutscene && !states().isStateSet(VantelStates::IntroCutscene)) {
    Vantel::endOfCutscene();
    return;
  }
  if (pressStart || continuedNow)
    return;
  // Back and the pause key share a key (Escape): only a press that skips a
  // running intro is kept from the pause menu, so that the same key still
  // pauses a running level.
  const bool introRunning = states().isStateSet(VantelStates::IntroCutscene);
  if (FrontEndNetwork::isServer()) {
    // The intro ends on both machines together, once the client has loaded.
    if (!FrontEndNetwork::hasOtherPlayerLoaded())
      return;
    Vantel::endOfIntro();
  } else if (FrontEndNetwork::isClient()) {
    FrontEndNetwork::sendQuitIntro();
  } else {
    Vantel::endOfIntro();
  }
  // The key that skipped must not also open the pause menu.
  if (introRunning)
    clearInputField(&PlayerInputState::trigger13Pressed);
}

void DemoGameManager::toggleFullScreen() {
  const VVideoConfig& current = Vision::Video.GetCurrentConfig();
  bool fullScreen = !current.m_bFullScreen;
  if (!Vision::Video.ChangeScreenResolution(current.m_iWidth, current.m_iHeight, current.m_iBitsPerPixel,
                                            fullScreen))
    return;
  clearInputField(&PlayerInputState::acceptPressed);
  writeInt("fullscreen", fullScreen ? 1 : 0);
  saveSettings();
}

void DemoGameManager::onLevelComplete(IVisCallbackDataObject_cl* data) {
  moveOnAfterLevelComplete(*static_cast<VantelLevelCompleteCallbackDataObject*>(data));
}

void DemoGameManager::onWindowDeactivated() {
  if (m_localState == LocalCutscene && !states().isStateSet(VantelStates::IntroCutscene)) {
    Vision::Error.SystemMessage("Cutscene abgebrochen, wegen fullscreen wechsel");
    Vantel::endOfCutscene();
  } else {
    Vision::Error.SystemMessage(
        "Intro abgebrochen, wegen fullscreen wechsel (wenn es denn ueberhaupt laeuft!)");
    Vantel::endOfIntro();
  }
}
