#include "shell/DemoGameManager.h"

#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/DebugManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobalStates.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelUserSettingsManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "shell/GameSettings.h"
#include "shell/ShellGlobals.h"

namespace {

VantelStateMachine& states() {
  return VantelStateMachine::GlobalManager();
}

} // namespace

DemoGameManager::DemoGameManager() {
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

  applyStartDecision();
  mapKeys();

  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  Vantel::VantelOnWindowDeactivated.RegisterCallback(this);

  m_localState = LocalNone;
}

void DemoGameManager::dropLevelManager() {
  m_levelManager.reset();
}

DemoGameManager::~DemoGameManager() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  Vantel::VantelOnWindowDeactivated.DeregisterCallback(this);
}

void DemoGameManager::applyStartDecision() {
  m_startChoice = StartDecision::decide(readString("start", ""), gCommandLine);
  switch (m_startChoice) {
  case StartDecision::Choice::Level:
    states().setStates(
        {VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::Loading, VantelStates::Storymode});
    break;
  case StartDecision::Choice::Menu:
    states().setState(VantelStates::Mainmenu);
    break;
  case StartDecision::Choice::Shop:
    states().setStates({VantelStates::ShopKeeperLevel, VantelStates::ChillOutArea, VantelStates::Multiplayer,
                        VantelStates::LocalMultiplayer, VantelStates::Storymode});
    DebugManager::JustGimmeTheMoneyFactor = 0.7f;
    break;
  case StartDecision::Choice::Cutscene:
    states().setStates({VantelStates::Cutscene, VantelStates::SinglePlayer, VantelStates::Loading,
                        VantelStates::CutsceneBeforeLevel, VantelStates::Storymode});
    break;
  case StartDecision::Choice::ConnectLobby:
    // Joining the invited lobby belongs to the network session; until it can
    // join, the game starts as usual instead of showing nothing.
    Vision::Error.Warning(
        "The invitation on the command line cannot be followed yet; starting with the intro.");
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
  bool alt = m_keyMap.GetTriggerState(TriggerAlt) > 0.0f;
  if (alt && m_keyMap.GetTriggerState(TriggerF4) > 0.0f) {
    if (VisionApp_cl* app = Vision::GetApplication())
      app->Quit();
  }
  bool fullScreenChord = alt && m_keyMap.GetTriggerState(TriggerEnter) > 0.0f;
  if (fullScreenChord && !m_fullScreenChordDown)
    toggleFullScreen();
  m_fullScreenChordDown = fullScreenChord;
}

void DemoGameManager::toggleFullScreen() {
  const VVideoConfig& current = Vision::Video.GetCurrentConfig();
  bool fullScreen = !current.m_bFullScreen;
  if (!Vision::Video.ChangeScreenResolution(current.m_iWidth, current.m_iHeight, current.m_iBitsPerPixel,
                                            fullScreen))
    return;
  writeInt("fullscreen", fullScreen ? 1 : 0);
  saveSettings();
}

void DemoGameManager::onLevelComplete(IVisCallbackDataObject_cl* data) {
  auto* complete = static_cast<VantelLevelCompleteCallbackDataObject*>(data);
  if (complete->isOutro)
    return;
  states().unSetStates({VantelStates::InGame, VantelStates::BossFight, VantelStates::LevelComplete});
}

void DemoGameManager::onWindowDeactivated() {
  if (m_localState == LocalCutscene && !states().isStateSet(VantelStates::IntroCutscene))
    Vision::Error.SystemMessage("Cutscene abgebrochen, wegen fullscreen wechsel");
  else
    Vision::Error.SystemMessage(
        "Intro abgebrochen, wegen fullscreen wechsel (wenn es denn ueberhaupt laeuft!)");
}
