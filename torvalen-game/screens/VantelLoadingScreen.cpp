/*
 * Shows a full-screen picture, a loading label, level tips and a continue prompt while scenes
 * load. Two inputs drive it: the global states, which setLocalState maps through the state slots
 * to one local state, and the engine's load-started, load-finished, resolution and pre-render
 * callbacks. showLoadingScreen builds the picture for the current local state and pauses the game.
 * onLoadingFinished hides the label, brings in the continue prompt for levels, and pauses or
 * unpauses. The local state must already be set when a load callback arrives, since both methods
 * branch on it.
 */
#include "screens/VantelLoadingScreen.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/core/VRandom.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelLevelInfoManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"

using S = VantelStates;

// Starts in Initial, which is also the fallback every slot names, so any global state set the
// slots do not list lands here and changes nothing on screen.
VantelLoadingScreen::VantelLoadingScreen() : FrontEndScreen(Initial) {
  // The picture covers the screen whatever its own size.
  background.stretch = true;
  setPicture(PlainPicture);

  loadingLabel.scaled = true;
  loadingLabel.init(ButtonPlateType::Short, 0, VantelLocalizedStrings::Loadingscreen_Loading,
                    ScreenEdge::Right, ScreenEdge::Bottom);
  // Both label states share the Loading global state and the same position and differ only in
  // alpha; the 0.001 s blend makes the switch all but instant.
  labelHidden = loadingLabel.addState({S::Loading}, 370.0f, 100.0f, 0.0f, 0.001f, false);
  labelShown = loadingLabel.addState({S::Loading}, 370.0f, 100.0f, 1.0f, 0.001f, false);
  loadingLabel.forceState(labelHidden);

  continueButton.scaled = true;
  continueButton.init(ButtonPlateType::Short, 12, VantelLocalizedStrings::MainMenu_Continue,
                      ScreenEdge::Right, ScreenEdge::Bottom);
  // The continue prompt blends over half a second, unlike the label.
  continueHidden = continueButton.addState({S::PressStart}, 370.0f, 100.0f, 0.0f, 0.5f, false);
  continueShown = continueButton.addState({S::PressStart}, 370.0f, 100.0f, 1.0f, 0.5f, true);
  continueButton.forceState(continueHidden);
  // Pressing continue clears PressStart, which takes the global states out of both
  // WaitingForContinue slots.
  continueButton.addAction(new VantelUnSetStateAction(S::PressStart));

  // One-second ping-pong factor that slides the continue prompt back and forth while
  // WaitingForContinue.
  continuePulse.setMode(VantelBlenderMode::PingPong);
  continuePulse.setTime(1.0f);

  setDefaultLocalState(Initial);
  // Loading alone means a menu scene, and Loading with InGame or IntroCutscene means a level.
  // PressStart without Loading means the level is up and waits for the player. Each running state
  // alone maps to Running.
  addStateSlot({S::Loading}, MenuLoading, Initial);
  addStateSlot({S::InGame, S::Loading}, LevelLoading, Initial);
  addStateSlot({S::Loading, S::IntroCutscene}, LevelLoading, Initial);
  addStateSlot({S::InGame, S::PressStart}, WaitingForContinue, Initial);
  addStateSlot({S::PressStart, S::IntroCutscene}, WaitingForContinue, Initial);
  for (S::Enum running :
       {S::InGame, S::Cutscene, S::Mainmenu, S::ShopKeeperLevel, S::IntroCutscene, S::Intro, S::Outro})
    addStateSlot({running}, Running, Initial);

  // All four callbacks land in OnHandleCallback, which tells them apart by sender; the destructor
  // deregisters the same four.
  Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelLoadingScreen::~VantelLoadingScreen() {
  Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

// A null or empty name loads nothing and releases any earlier texture. The picture is centred by
// half its own size, not scaled with the resolution.
void VantelLoadingScreen::setPicture(const char* texture) {
  background.loadTexture(texture ? texture : "");
  if (!texture || !*texture)
    background.releaseTexture();
  background.scaleWithResolution = false;
  background.setRelativeXPos(ScreenEdge::Center, -0.5f * background.getSizeX());
  background.setRelativeYPos(ScreenEdge::Center, -0.5f * background.getSizeY());
}

// Runs on a resolution change: stretches the picture, then sets its top-left so its centre sits at
// the screen's centre. For example, a 1920-wide screen and a 2048-wide picture give x = 960 - 1024
// = -64. With no video mode (both sizes 0) the picture is pinned to 0, 0.
void VantelLoadingScreen::centreBackground() {
  background.stretchToFillScreen();
  const bool video = Vision::Video.GetXRes() != 0 || Vision::Video.GetYRes() != 0;
  background.setRelativeXPos(ScreenEdge::Absolute,
                             video ? float(Vision::Video.GetXRes()) * 0.5f - background.getSizeX() * 0.5f
                                   : 0.0f);
  background.setRelativeYPos(ScreenEdge::Absolute,
                             video ? float(Vision::Video.GetYRes()) * 0.5f - background.getSizeY() * 0.5f
                                   : 0.0f);
}

void VantelLoadingScreen::showLabel() {
  loadingLabel.goToState(labelShown);
  // A scene loads within the frame that asks for it, before any animation
  // step: the label must be there at once to be seen during the load.
  loadingLabel.updatePlacement(1.0f);
}

void VantelLoadingScreen::showLoadingScreen() {
  // Menu scenes always show the plain picture at full alpha, with the tips' offset factor at 0.
  if (currentLocalState == MenuLoading) {
    setPicture(PlainPicture);
    background.setAlphaNow(1.0f);
    tips.setOffset(0.0f, 0.0f, 0.0f, 0.0f);
    showLabel();
  } else if (currentLocalState == LevelLoading) {
    showLabel();
    VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
    const VantelLevelDescription* level =
        gProfileManager ? findLevel(gProfileManager->currentProfile.levelId) : nullptr;
    const std::vector<std::int32_t>* possible = level ? &level->possibleLoadingScreens : nullptr;
    // Without a level info manager, profile, level or candidate list, the previous picture and
    // tips stay; the label still shows and the game still pauses below.
    if (info && possible && !possible->empty()) {
      // One candidate skips the random draw; with three candidates and vRand() returning 7, the
      // pick is 7 % 3 = 1.
      const std::size_t pick = possible->size() == 1 ? 0 : std::size_t(vRand()) % possible->size();
      const int id = (*possible)[pick];
      // A loading screen the database does not hold keeps the last picture.
      if (id >= 0 && id < info->getLoadingScreenCount()) {
        const VantelLoadingScreenDescription& screen = info->getLoadingScreenDescription(id);
        // Old tips are dropped only once a valid loading screen is found.
        tips.clearOffsetObjects();
        for (const VantelLoadingScreenText& text : screen.texts) {
          Tip* tip = new Tip(99600);
          tip->setFont(VantelFont::Large);
          tip->wrapFont = VantelFont::Large;
          tip->wrapWidth = TipWrapWidth;
          // Wrapped anew for the screen of now: the cache may hold it wrapped
          // for the size the screen had when it last showed.
          if (VantelStringLocalizationManager::sGlobalManager)
            VantelStringLocalizationManager::GlobalManager().emptyCachedString(
                VantelLocalizedStrings::Enum(text.descriptionStringID));
          // Text positions are given in reference pixels and scaled here to the current
          // resolution.
          tip->x = text.posX * VantelScreenManager::sXResolutionFactor;
          tip->y = text.posY * VantelScreenManager::sYResolutionFactor;
          tip->setRelativeXEdge(ScreenEdge::Absolute);
          tip->setRelativeYEdge(ScreenEdge::Top);
          tip->setStringID(VantelLocalizedStrings::Enum(text.descriptionStringID));
          // A database alignment of 1 is centred, 2 is right-aligned, and any other value is
          // left-aligned.
          tip->setAlignment(text.alignment == 1   ? TextAlignment::Center
                            : text.alignment == 2 ? TextAlignment::Right
                                                  : TextAlignment::Left);
          tips.addOffsetObject(tip, tip);
        }
        setPicture(screen.backgroundImage.AsChar());
        background.setAlphaNow(1.0f);
        // Offset factor 1 for a level's tips; onLoadingFinished keeps it at 1 for levels and fades
        // it to 0 for menus.
        tips.setOffset(1.0f, 0.0f, 0.0f, 0.0f);
        shownDescription = id;
        Vision::Error.SystemMessage("VantelLoadingScreen: level %i shows loading screen %i with %i tips",
                                    gProfileManager->currentProfile.levelId, id, int(screen.texts.size()));
      } else {
        Vision::Error.Warning("VantelLoadingScreen: level %i names loading screen %i, which does not exist",
                              gProfileManager->currentProfile.levelId, id);
      }
    }
  }
  // Runs for every local state, including ones that drew nothing, so a load always resets the
  // loaded flag and pauses.
  loaded = false;
  Vantel::pauseGame();
}

void VantelLoadingScreen::onLoadingFinished() {
  // Whatever the screen shows by now, nothing is loading any more (a start
  // that asks for a level at once hears of the empty scene's load first and
  // waits for its continue while the level loads).
  loadingLabel.goToState(labelHidden);
  // A menu load ends by fading out the picture and tips, with the continue prompt kept hidden. A
  // level load keeps the tips and brings in the continue prompt, its pulse restarted from 0.
  if (currentLocalState == MenuLoading) {
    background.fadeOut();
    tips.fadeToOffset(1.0f, false, 0.0f, 0.0f, 0.0f, 0.0f);
    continueButton.goToState(continueHidden);
  } else if (currentLocalState == LevelLoading) {
    tips.fadeToOffset(1.0f, false, 1.0f, 0.0f, 0.0f, 0.0f);
    continueButton.goToState(continueShown);
    continuePulse.setToZero();
    continuePulse.blendToOne();
  }
  // The continue takes its key (also when it showed before the level the
  // start asked for had loaded).
  if (currentLocalState == LevelLoading || currentLocalState == WaitingForContinue)
    Vision::Error.SystemMessage("VantelLoadingScreen: loaded, continue shows");
  // Only Running unpauses; every other local state stays paused until setLocalState reaches
  // Running.
  if (currentLocalState == Running)
    Vantel::unpauseGame();
  else
    Vantel::pauseGame();
  loaded = true;
}

void VantelLoadingScreen::setLocalState(int n) {
  // The same state again is ignored, so a repeated slot match neither reloads the picture nor
  // pauses twice. Negative values are stored but do nothing. WaitingForContinue and Initial are
  // only stored, and the screen keeps what onLoadingFinished left.
  if (n == currentLocalState)
    return;
  currentLocalState = n;
  if (n < 0)
    return;
  if (n == MenuLoading || n == LevelLoading) {
    showLoadingScreen();
  } else if (n == Running) {
    // Leaving for a running state fades out everything the screen shows and unpauses, whatever
    // loading stage it was in.
    background.fadeOut();
    loadingLabel.goToState(labelHidden);
    tips.fadeToOffset(0.5f, false, 0.0f, 0.0f, 0.0f, 0.0f);
    continueButton.goToState(continueHidden);
    Vantel::unpauseGame();
  }
}

void VantelLoadingScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnFrameUpdatePreRender) {
    // The pulse runs only while waiting for the continue.
    if (currentLocalState != WaitingForContinue)
      return;
    continuePulse.update(menuTimeDifference());
    // The cubic factor times 50, floored to whole pixels, is the horizontal slide; a factor of 0.5
    // gives 25. Y is reset every frame.
    continueButton.baseOffsetX = std::floor(continuePulse.getFactorCubic(1.0f, 0.0f) * 50.0f);
    continueButton.baseOffsetY = 0.0f;
    // Network games do not wait for a continue.
    if (VantelStateMachine::GlobalManager().isStateSet(S::NetworkMultiplayer))
      VantelStateMachine::GlobalManager().unSetState(S::PressStart);
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingStarted) {
    showLoadingScreen();
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    onLoadingFinished();
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    centreBackground();
  }
}
