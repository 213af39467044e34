#pragma once
#include <memory>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/input/VInputMap.h"
#include "framework/VantelStateHolder.h"
#include "screens/Credits.h"
#include "screens/DeadMenu.h"
#include "screens/EndSlideshow.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/IntroSplash.h"
#include "screens/MainMenu.h"
#include "screens/MultiplayerMenu.h"
#include "screens/NetworkFeedbackScreen.h"
#include "screens/Options.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/TorvalenDifficultySelectionMenu.h"
#include "screens/TorvalenGameModeMenu.h"
#include "screens/TorvalenHighscore.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/TorvalenSlotselectionMenu.h"
#include "screens/TorvalenWorldMapScreen.h"
#include "screens/VantelLevelCompleteScreen.h"
#include "screens/VantelLoadingScreen.h"
#include "screens/VantelMenuCameraSystem.h"
#include "shell/GameSettings.h"
#include "shell/StartDecision.h"

class VantelLevelManager;

// The main program's root object while the frame loop runs: it owns the
// front end, applies the language, decides how the game starts, handles the
// quit and full-screen key chords and moves the game on when a level is
// complete. Reached through gGameManager.
//
// The front-end screens and the level manager are members of this class,
// constructed in this order before everything else and destroyed in the
// reverse order: MainMenu, InGameMenu, MultiplayerMenu, DeadMenu,
// VantelMenuCameraSystem, VantelLoadingScreen, ShopKeeperLevelMenu,
// VantelLevelCompleteScreen, EndSlideshow, TorvalenDifficultySelectionMenu,
// TorvalenWorldMapScreen, TorvalenSlotselectionMenu, TorvalenGameModeMenu,
// Credits, HelpScreen, Options, NetworkFeedbackScreen, TorvalenHighscore,
// TorvalenQuitConfirmationMessage, VantelLevelManager. Each joins as it is
// built; the key map follows them. The profile manager is created by the
// constructor and deleted by the destructor, as is the lobby adapter once
// something asked for it.
class DemoGameManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  // Key map triggers.
  enum Trigger {
    TriggerAlt = 0,   // either Alt key: chord modifier, also a skip key
    TriggerF4 = 1,    // with Alt: quit
    TriggerEnter = 2, // with Alt: toggle full screen
    TriggerCount = 6,
  };
  static constexpr int AlternativeCount = 4;
  static constexpr float KeyThreshold = 0.2f;

  // Local states.
  enum LocalState {
    LocalNone = 0,
    LocalIntro = 1,
    LocalMainMenu = 2,
    LocalShopKeeperLevel = 3,
    LocalInGame = 4,
    LocalCutscene = 5,
    LocalPlayerDead = 7,
    LocalNetworkLobbyLAN = 9,
    LocalNetworkLobbyInternet = 10,
  };

  DemoGameManager();
  ~DemoGameManager() override;
  DemoGameManager(const DemoGameManager&) = delete;
  DemoGameManager& operator=(const DemoGameManager&) = delete;

  void setLocalState(int localState) override;
  int getLocalState() const { return m_localState; }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  // The start the constructor made.
  StartDecision::Choice getStartChoice() const { return m_startChoice; }

  MainMenu& getMainMenu() { return m_mainMenu; }
  TorvalenQuitConfirmationMessage& getQuitBox() { return m_quitBox; }
  InGameMenu& getInGameMenu() { return m_inGameMenu; }
  MultiplayerMenu& getMultiplayerMenu() { return m_multiplayerMenu; }
  DeadMenu& getDeadMenu() { return m_deadMenu; }
  VantelLevelCompleteScreen& getLevelCompleteScreen() { return m_levelCompleteScreen; }
  VantelLoadingScreen& getLoadingScreen() { return m_loadingScreen; }
  VantelMenuCameraSystem& getMenuCamera() { return m_menuCamera; }
  ShopKeeperLevelMenu& getShopKeeperLevelMenu() { return m_shopKeeperLevelMenu; }
  TorvalenWorldMapScreen& getWorldMap() { return m_worldMap; }
  IntroSplash& getIntroSplash() { return m_introSplash; }
  EndSlideshow& getEndSlideshow() { return m_endSlideshow; }
  TorvalenDifficultySelectionMenu& getDifficultyMenu() { return m_difficultyMenu; }
  TorvalenSlotselectionMenu& getSlotSelection() { return m_slotSelection; }
  TorvalenGameModeMenu& getGameModeMenu() { return m_gameModeMenu; }
  Credits& getCredits() { return m_credits; }
  HelpScreen& getHelpScreen() { return m_helpScreen; }
  Options& getOptions() { return m_options; }
  NetworkFeedbackScreen& getNetworkFeedback() { return m_networkFeedback; }
  TorvalenHighscore& getHighscore() { return m_highscore; }
  // The scene loading that follows the global states (null once dropped).
  VantelLevelManager* getLevelManager() const { return m_levelManager.get(); }
  // For a start that loads its scene itself (--drive): the level manager
  // lets go of its scene and no longer follows the states.
  void dropLevelManager();
  // When such a start gives the game back its flow (the game asks for a
  // scene): a level manager again, following the current states at once;
  // `overrideLevel` (may be empty) stands in for every level it loads.
  void restoreLevelManager(const char* overrideLevel);

private:
  // Which screens the main menu's entries lead to exist in this build.
  static const bool (&mainMenuScreens())[MainMenu::EntryCount];
  static const bool (&pauseMenuScreens())[InGameMenu::EntryCount];
  void applyStartDecision();
  void skipKeys();
  void mapKeys();
  void onFrame();
  void onLevelComplete(IVisCallbackDataObject_cl* data);
  void onWindowDeactivated();
  void toggleFullScreen();

  // Members are built in this order (the quit box's reference is only
  // stored by the main menu until the first state change).
  MainMenu m_mainMenu{m_quitBox, mainMenuScreens()};
  InGameMenu m_inGameMenu{m_quitBox, pauseMenuScreens()};
  MultiplayerMenu m_multiplayerMenu;
  DeadMenu m_deadMenu{m_quitBox};
  VantelMenuCameraSystem m_menuCamera;
  VantelLoadingScreen m_loadingScreen;
  ShopKeeperLevelMenu m_shopKeeperLevelMenu;
  VantelLevelCompleteScreen m_levelCompleteScreen;
  EndSlideshow m_endSlideshow;
  TorvalenDifficultySelectionMenu m_difficultyMenu;
  TorvalenWorldMapScreen m_worldMap;
  // The title and the key to press over the splash scene.
  IntroSplash m_introSplash;
  TorvalenSlotselectionMenu m_slotSelection;
  TorvalenGameModeMenu m_gameModeMenu;
  Credits m_credits;
  HelpScreen m_helpScreen;
  Options m_options{&saveSettings};
  NetworkFeedbackScreen m_networkFeedback;
  TorvalenHighscore m_highscore;
  TorvalenQuitConfirmationMessage m_quitBox;
  std::unique_ptr<VantelLevelManager> m_levelManager;
  VInputMap m_keyMap{TriggerCount, AlternativeCount};
  int m_localState = LocalNone;
  StartDecision::Choice m_startChoice = StartDecision::Choice::Intro;
  // The full-screen chord acts once per press, not on every frame it is held.
  bool m_fullScreenChordDown = false;
  bool m_quitChordDown = false;
  // PressStart was set in the frame before: the press that continued the
  // loading screen skips nothing.
  bool m_pressStartBefore = false;
};
