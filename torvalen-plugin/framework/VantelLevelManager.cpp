/*
 * Chooses and loads scenes as the global game states change. A shared table maps state
 * combinations to local scene states, and setLocalState turns a new local state into a pending
 * scene file. The load is deferred to the next VantelCallback5, and this manager is registered on
 * that event only while a scene is pending. Each load fires VantelBeforeLevelUnload first and
 * keeps the engine timer's freeze, pause, scale and maximum step across the scene change. An
 * override level, when given and present, replaces every regular level.
 */
#include "framework/VantelLevelManager.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/camera/VantelCameraManager.h"

namespace {
using S = VantelStates;

VantelLevelInfoManager* levels() {
  return VantelLevelInfoManager::sGlobalManager;
}

// The current level's description; null (with a warning) when the current
// level id names no level.
const VantelLevelDescription* currentLevel() {
  // Without a player manager the id is -1, which the range check turns into the warning.
  const int id =
      VantelPlayerManager::sGlobalManager ? VantelPlayerManager::sGlobalManager->getCurrentLevelID() : -1;
  if (!levels() || id < 0 || id >= VantelLevelInfoManager::NUMBER_OF_LEVELS) {
    Vision::Error.Warning("VantelLevelManager: the current level %d is no level of the game", id);
    return nullptr;
  }
  return &levels()->getLevelDescription(id);
}
} // namespace

const std::vector<VantelStateHolder::Slot>& VantelLevelManager::sceneSlots() {
  // Built once on first use; the constructor and localStateFor both read this one table, so they
  // cannot disagree.
  static const std::vector<Slot> slots = {
      {{S::Intro}, 0},
      {{S::Mainmenu}, 9},
      {{S::InvitationAccepted}, 9},
      {{S::StartScreen}, 9},
      {{S::InGame}, InLevel},
      {{S::IntroCutscene}, InLevel},
      {{S::CutsceneBeforeLevel}, 3},
      {{S::CutsceneAfterLevel}, 4},
      {{S::ShopKeeperLevel}, 2},
      // A hub asked to load while a hub is shown (the map's debug completion
      // moves the story on from inside the hub): without a load of its own
      // the loading screen would never end.
      {{S::ShopKeeperLevel, S::Loading}, HubLoading},
      {{S::InGame, S::RestartCurrentLevel}, 6},
      {{S::Outro}, 7},
      {{S::Multiplayer, S::NoEmptyMPSlot}, 8},
  };
  return slots;
}

int VantelLevelManager::localStateFor(const VantelGlobalStates& states) {
  return chooseLocalState(sceneSlots(), 9, states);
}

VantelLevelManager::VantelLevelManager(const char* overrideLevel) {
  setDefaultLocalState(9);
  for (const Slot& slot : sceneSlots())
    addStateSlot(slot.mask, slot.localState, 9);

  m_overrideLevel = overrideLevel ? overrideLevel : "";
  // A missing override file is dropped with a warning, so the regular levels are used instead.
  if (!m_overrideLevel.IsEmpty() && !Vision::File.Exists(m_overrideLevel.AsChar())) {
    Vision::Error.Warning("overridelevel: the scene %s does not exist; the levels load as usual",
                          m_overrideLevel.AsChar());
    m_overrideLevel = "";
  }
  // This first load happens directly, not through the pending path; a failure is fatal, as in
  // loadPending.
  if (!m_sceneLoader.LoadScene(m_emptyScene.AsChar()))
    Vision::Error.FatalError("%s", m_sceneLoader.GetLastError());
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
}

VantelLevelManager::~VantelLevelManager() {
  // Deregistered before firing, so this manager does not receive its own unload event.
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  m_sceneLoader.UnloadScene();
  // Deregistered in case a scene was still pending; that load is abandoned.
  Vantel::VantelCallback5.DeregisterCallback(this);
}

// Every act other than 2 and 3, out-of-range ones included, gets the riverbed hub.
const char* VantelLevelManager::shopHubOfAct(int act) {
  switch (act) {
  case 2:
    return "levels/shop_castle.vscene";
  case 3:
    return "levels/shop_underground.vscene";
  default:
    return "levels/shop_riverbed.vscene";
  }
}

void VantelLevelManager::setPending(const char* scene) {
  // Never an empty scene name: the previous choice stays.
  if (!scene || !*scene)
    return;
  m_pendingScene = scene;
  // A second setPending before the callback replaces the scene without registering again, so only
  // the last choice is loaded.
  Vantel::registerOnce(Vantel::VantelCallback5, this, m_waitingForCallback5);
}

void VantelLevelManager::pendCurrentLevel() {
  // The level information knows which level is being played (the script
  // that ends the story completes that one).
  if (levels() && VantelPlayerManager::sGlobalManager)
    levels()->currentLevelId = VantelPlayerManager::sGlobalManager->getCurrentLevelID();
  // The override replaces the level's scene, but currentLevelId above is still updated.
  if (!m_overrideLevel.IsEmpty()) {
    setPending(m_overrideLevel.AsChar());
    return;
  }
  // The level information is reset only on the regular path, not for an override.
  if (levels())
    levels()->resetLevelInfo();
  const VantelLevelDescription* level = currentLevel();
  if (!level)
    return;
  if (level->relativeFilename.IsEmpty()) {
    Vision::Error.Warning("VantelLevelManager: level %d names no scene", level->id);
    return;
  }
  setPending(level->relativeFilename.AsChar());
}

void VantelLevelManager::pendCutscene(bool beforeLevel) {
  const VantelLevelDescription* level = currentLevel();
  if (!level)
    return;
  const int id = beforeLevel ? level->cutsceneBeforeId : level->cutsceneAfterId;
  // Id 0 and ids outside the cut-scene table count as no cut-scene.
  const bool known = id > 0 && id < VantelLevelInfoManager::NUMBER_OF_CUTSCENES && levels();
  const char* file = known ? levels()->getCutsceneDescription(id).relativeFilename.AsChar() : "";
  if (file && *file) {
    setPending(file);
    return;
  }
  // A missing cut-scene before a level falls through to loading the level itself; one missing
  // after it leaves any pending scene as it was.
  if (beforeLevel) {
    Vision::Error.Warning("VantelLevelManager: level %d has no cut-scene before it (id %d); the level starts",
                          level->id, id);
    pendCurrentLevel();
  } else {
    Vision::Error.Warning("VantelLevelManager: level %d has no cut-scene after it (id %d); none is shown",
                          level->id, id);
  }
}

void VantelLevelManager::setLocalState(int localState) {
  // The stored state changes only at the end, so the cases below can still read the previous one,
  // as case 2 does.
  if (localState == m_localState)
    return;
  switch (localState) {
  case 0:
    setPending(SPLASH_SCENE);
    break;
  case 2:
    // The end of a hub's own load changes nothing.
    if (m_localState == HubLoading)
      break;
    [[fallthrough]];
  // HubLoading always pends the act's hub, even while a hub is already shown.
  case HubLoading:
    if (const VantelLevelDescription* level = currentLevel())
      setPending(shopHubOfAct(level->actId));
    break;
  case 3:
    pendCutscene(true);
    break;
  case 4:
    pendCutscene(false);
    break;
  case InLevel:
    pendCurrentLevel();
    break;
  case 6:
    // The restart: leaving 5 for a moment makes the next 5 load the level
    // anew.
    if (VantelCameraManager::sGlobalManager)
      VantelCameraManager::sGlobalManager->activateCamera(CameraType::FollowTarget);
    // Clearing this state moves the slot table from 6 back to InLevel, and that change triggers
    // the reload.
    if (VantelStateMachine::sGlobalManager)
      VantelStateMachine::sGlobalManager->unSetState(S::RestartCurrentLevel);
    break;
  case 7:
    setPending(OUTRO_SCENE);
    break;
  case 9:
    setPending(m_emptyScene.AsChar());
    break;
  default:
    break;
  }
  m_localState = localState;
}

void VantelLevelManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only VantelCallback5 leads to a load; calls from VantelBeforeLevelUnload, which is also
  // registered, are ignored.
  if (!data || data->m_pSender != &Vantel::VantelCallback5)
    return;
  // Deregistered before loading, so the flag matches the registration and a setPending made during
  // the load can register again.
  Vantel::VantelCallback5.DeregisterCallback(this);
  m_waitingForCallback5 = false;
  if (!m_pendingScene.IsEmpty())
    loadPending();
}

void VantelLevelManager::loadPending() {
  // Listeners hear of the unload before LoadScene replaces the scene.
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  // Loading must not change the game's pause and speed settings.
  IVTimer* timer = Vision::GetTimer();
  const bool frozen = timer && timer->IsFrozen();
  const bool paused = timer && timer->IsPaused();
  const float scale = timer ? timer->GetTimeScale() : 1.0f;
  const float maxDifference = timer ? timer->GetMaxTimeDifference() : 0.0f;
  // Copied and cleared before loading, so a setPending made during the load survives as the next
  // pending scene.
  const VString scene = m_pendingScene;
  m_pendingScene = "";
  Vision::Error.SystemMessage("VantelLevelManager: loading %s", scene.AsChar());
  if (!m_sceneLoader.LoadScene(scene.AsChar()))
    Vision::Error.FatalError("%s", m_sceneLoader.GetLastError());
  // The timer is fetched again, so the saved settings go to whichever timer exists after the load.
  if (IVTimer* after = Vision::GetTimer()) {
    after->SetFrozen(frozen);
    after->SetPaused(paused);
    after->SetTimeScale(scale);
    after->SetMaxTimeDifference(maxDifference);
  }
}
