/*
 * Runs the game on the engine's application class. Run drives each frame: input, then the scene
 * update in OnUpdateScene with its phase events, physics and network packets, then the pre-render
 * event, optional drawing through renderFrame and renderContextsInRange, and presentation.
 * Frame-time snapping and the online callbacks close the frame. OnInitEngine creates the global
 * managers and opens the database, and OnDeInitEngine removes them in a fixed order. The
 * load-status methods keep a loading screen and sound alive while rendering is suspended, and
 * OnHandleCallback reacts to editor mode changes and finished scene loads.
 */
#include "framework/VantelApp.h"

#include <cfloat>
#include <cmath>

#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/core/VTypeManager.h"
#include "engine/input/VInputMap.h"
#include "engine/input/VInputService.h"
#include "engine/input/VMousePC.h"
#include "engine/input/VisKey_cl.h"
#include "engine/profiling/VProfiling.h"
#include "engine/render/VisContextDataObject_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRendererNodeDataObject_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEnemyTriggerSerializationBinder.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelHelper.h"
#include "framework/VantelPreloadingTask.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
#include "online/SteamApi.h"
#include "players/VantelTriggerEnemyOnPlayerProgress.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelScreenManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelInputManager.h"

VTYPE_IMPLEMENT(VantelPreloadingTask, VThreadedTask, &gTorvalenModule)

namespace {
// The float values nearest 1/60 s and 1/30 s, which snapFrameTime returns exactly.
constexpr float kSixtieth = 0.016666668f;
constexpr float kThirtieth = 0.033333335f;

bool inEditor() {
  return Vision::Editor.IsInEditor();
}
int editorMode() {
  return Vision::Editor.GetMode();
}
// Outside the editor, or the editor plays the scene (in the editor or as the game).
bool isSimulating() {
  return !inEditor() || editorMode() == 2 || editorMode() == 3;
}

// Deletes a manager that exists and clears its pointer; the message lets a
// test follow the order of the de-init.
template <class T> void deleteManager(T*& global, const char* name) {
  if (!global)
    return;
  delete global;
  global = nullptr;
  Vision::Error.SystemMessage("VantelApp: deleted %s", name);
}
} // namespace

// Unlike isSimulating, this excludes editor mode 2, where the scene thinks and runs physics but
// the game's phase events and fixed-step events stay silent.
bool isGameRunning() {
  return !inEditor() || editorMode() == 3;
}

VantelApp::VantelApp() : VisionApp_cl("") {
  m_debugInputMap = std::make_unique<VInputMap>(3, 2);
  m_debugInputMap->MapInputDeviceControlValue(2, 0, Vision::Key, 193, 0.0f, VInputOptions::SingleHit());
  VSmartPtr<VDefaultTimer> timer = new VDefaultTimer(true);
  Vantel::MenuTimer = timer;
  Vantel::MenuTimer->Init();
  Vantel::LastFrameTime = 0.016f;
  // Both registrations feed OnHandleCallback; the destructor removes them so the engine never
  // calls back into a destroyed app.
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelApp::~VantelApp() {
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
}

// Shifts entries 0 to 3 into 1 to 4, dropping the oldest, so the average covers t and the four
// previous times. Example: four previous times of 1/60 and t = 0.0170 give an average of 0.016733,
// within 0.00075 of 1/60, and t is within 0.005 of it, so 1/60 is returned. With t = 0.025 the
// average is 0.018333, which is off by 0.00167 and far from 1/30, so 0.025 is returned unchanged.
float VantelApp::snapFrameTime(float frameTimes[5], float t) {
  for (int i = 4; i > 0; --i)
    frameTimes[i] = frameTimes[i - 1];
  const float avg = (t + frameTimes[1] + frameTimes[2] + frameTimes[3] + frameTimes[4]) * 0.2f;
  // The raw time, not the snapped one, enters the history, so the average follows the real frame
  // rate.
  frameTimes[0] = t;
  if (std::fabs(avg - kSixtieth) < 0.00075f && std::fabs(t - kSixtieth) < 0.005f)
    return kSixtieth;
  if (std::fabs(avg - kThirtieth) < 0.00125f && std::fabs(t - kThirtieth) < 0.008f)
    return kThirtieth;
  return t;
}

void VantelApp::renderContextsInRange(VisRenderContextContainer_cl* container, float minPriority,
                                      float maxPriority) {
  if (!container)
    return;
  for (int i = 0; i < container->GetLength(); ++i) {
    VisRenderContext_cl* context = container->GetAt(i);
    if (!context)
      continue;
    const float p = context->GetRenderPriority();
    // The range is half-open, so renderFrame's two passes over the main container, split at
    // 1000000, never draw the same context twice; the negated test also skips a NaN priority.
    if (!(minPriority <= p && p < maxPriority))
      continue;
    if (!context->GetRenderingEnabled()) {
      context->SetRecentlyRendered(false);
      continue;
    }
    // Handlers see the context before it is activated and can set m_bSkipRendering to leave it out
    // this frame; a skipped context keeps its old recently-rendered flag.
    VisContextDataObject_cl data(&Vision::Callbacks.OnRenderContextSwitching,
                                 Vision::Renderer.GetCurrentRendererNode(), context, false);
    Vision::Callbacks.OnRenderContextSwitching.TriggerCallbacks(&data);
    if (data.m_bSkipRendering)
      continue;
    context->SetRecentlyRendered(true);
    context->Activate();
    VisRenderContext_cl::GlobalTick();
    OnRenderScene();
  }
  container->notifyRenderingFinished();
}

// Draws in three passes: first the main container's contexts below priority 1000000, then every
// enabled renderer node's own contexts at any priority with that node current, then the main
// contexts from 1000000 up with no node current. Visibility of the main container is tested once
// and serves both of its passes.
void VantelApp::renderFrame() {
  VisRenderer_cl& renderer = Vision::Renderer;
  renderer.BeginRendering();
  auto nodeChanged = [](VisRendererNode_cl* node) {
    VisRendererNodeDataObject_cl data(&Vision::Callbacks.OnRendererNodeChanged, node);
    Vision::Callbacks.OnRendererNodeChanged.TriggerCallbacks(&data);
  };
  renderer.SetCurrentRendererNode(nullptr);
  nodeChanged(nullptr);
  VisRenderContextContainer_cl* main = renderer.GetMainRenderContextContainer();
  main->PerformVisibilityTests();
  renderContextsInRange(main, -FLT_MAX, 1000000.0f);
  for (int i = 0; i < VisRenderer_cl::MAX_RENDERER_NODES; ++i) {
    VisRendererNode_cl* node = renderer.GetRendererNode(i);
    if (!node || !node->GetRenderingEnabled())
      continue;
    renderer.SetCurrentRendererNode(node);
    nodeChanged(node);
    node->GetContextContainer()->PerformVisibilityTests();
    renderContextsInRange(node->GetContextContainer(), -FLT_MAX, FLT_MAX);
  }
  renderer.SetCurrentRendererNode(nullptr);
  renderContextsInRange(main, 1000000.0f, FLT_MAX);
  renderer.EndRendering();
}

bool VantelApp::Run() {
  IVTimer* timer = Vision::GetTimer();
  // Input first: the game callbacks of the scene update come before the
  // engine's own begin of the update, and the mouse's "down last frame"
  // (sampled after the update) must be a frame older than what they read.
  VInputService::instance().beginFrame();

  if (m_debugInputMap->GetTriggerState(2) > 0.0f)
    Vision::Renderer.SaveScreenShot();

  OnUpdateScene();
  // The frame's last word before rendering.
  Vantel::fireWithoutData(Vision::Callbacks.OnFrameUpdatePreRender);

  VantelHelper::LeftMouseDownLastFrame = Vision::Mouse.IsLeftButtonPressed();
  VantelHelper::RightMouseDownLastFrame = Vision::Mouse.IsRightButtonPressed();

  if (m_drawing)
    renderFrame();
  OnFinishScene();
  if (GetUpdateScreen())
    Vision::Video.Present();

  // Read before timer->Update, so LastFrameTime holds the step this frame used, not the next one.
  Vantel::LastFrameTime = timer->GetTimeDifference();
  timer->Update();
  const float t = timer->GetTimeDifference();
  // A snapped value replaces the timer's difference, so the next frame's update and fixed-step
  // accumulator get exactly 1/60 or 1/30.
  const float snapped = snapFrameTime(m_frameTimes, t);
  if (snapped != t)
    timer->SetTimeDifference(snapped);
  if (Vantel::MenuTimer)
    Vantel::MenuTimer->Update();

  SteamAPI_RunCallbacks();
  return !WantsToQuit();
}

void VantelApp::OnUpdateScene() {
  VProfiling& profiling = Vision::GetProfiling();
  profiling.start(VProfiling::FRAME_ELEMENT);
  const float dt = Vision::GetTimer()->GetTimeDifference();
  const float uiDt = Vision::GetUITimer()->GetTimeDifference();
  const bool running = isGameRunning();
  const bool simulating = isSimulating();
  IVisPhysicsModule_cl* physics = GetPhysicsModule();
  const bool async = physics && physics->IsAsynchronous();
  VisGame_cl& game = Vision::Game;
  game.IncUpdateCounter();

  if (running) {
    Vantel::fireWithoutData(Vantel::VantelCallback1);
    Vantel::fireWithoutData(Vantel::VantelCallback2);
  }
  Vantel::fireWithoutData(Vision::Callbacks.OnUpdateSceneBegin);

  // Background loading follows the menu timer, also while the game is paused.
  Vision::GetSceneManager().Tick(uiDt);
  // The message queue is drained before and after pre-think, so messages posted during pre-think
  // are delivered before physics and think run.
  game.ProcessMessageQueue();
  if (simulating)
    game.RunPreThink(dt);
  game.ProcessMessageQueue();
  if (simulating && !async && physics) {
    physics->RunPhysics(dt);
    physics->FetchPhysicsResults();
  }
  if (simulating)
    game.RunThink(dt);
  if (inEditor())
    game.RunEditorThink(dt);
  if (!inEditor() || editorMode() != 0)
    game.HandleAllLightSources(dt);
  game.RunUpdateLoop();
  game.ResetUpdatedEntitiesList();

  if (running)
    Vantel::fireWithoutData(Vantel::VantelCallback3);

  // Physics is awaited here after the update loop in both modes; an asynchronous step for this
  // frame starts only after the packets are processed, so it can proceed while the rest of the
  // frame runs.
  if (physics)
    physics->WaitForSimulationToComplete();
  // The game's packet listeners run inside this call.
  VRakNetManager::GlobalManager().ProcessPackages();

  if (simulating && async && physics)
    physics->RunPhysics(dt);

  if (running) {
    Vantel::fireWithoutData(Vantel::VantelCallback4);
    Vantel::fireWithoutData(Vantel::VantelCallback5);
    // The accumulator grows only while the game runs, and the loop compares strictly. Example: at
    // a snapped dt of exactly 1/60 the first frame keeps 1/60 and fires nothing; every later frame
    // reaches 2/60, fires once and returns to 1/60. From 0, a dt of 0.04 fires twice and keeps
    // 0.006667.
    m_fixedStepAccumulator += dt;
    while (m_fixedStepAccumulator > kFixedStep) {
      Vantel::fireWithoutData(Vantel::VantelFixed60FPSCallback);
      m_fixedStepAccumulator -= kFixedStep;
    }
  }

  game.HandleNodeTransitions();
  Vantel::fireWithoutData(Vision::Callbacks.OnUpdateSceneFinished);
  profiling.stop(VProfiling::FRAME_ELEMENT);
  profiling.update();
}

void VantelApp::OnLoadSceneStatus(int status, float percentage, const char* message) {
  VisionApp_cl::OnLoadSceneStatus(status, percentage, message);
  const double now =
      static_cast<double>(VClock::GetHighResTicks()) / static_cast<double>(VClock::GetHighResResolution());
  switch (status) {
  // Status 256 suspends rendering and records that, so redrawLoadingScreen suspends again after
  // each forced frame; it then announces VantelLevelLoadingStarted and draws one loading frame at
  // once.
  case 256:
    Vision::Video.SuspendRendering();
    m_renderingSuspended = true;
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingStarted);
    redrawLoadingScreen(now);
    break;
  case 8:
  case 16:
  case 32:
    break;
  case 512:
    // Repeated reports of this status redraw at most once per 0.1 s. Example: after a redraw at
    // 5.00 s, a report at 5.07 s is skipped and one at 5.12 s redraws.
    if (now - m_lastLoadingRedraw >= 0.1)
      redrawLoadingScreen(now);
    break;
  case 1024:
    m_renderingSuspended = false;
    Vision::Video.ResumeRendering();
    if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
      main->Activate();
    break;
  default:
    redrawLoadingScreen(now);
    break;
  }
}

void VantelApp::OnLoadProgress(int status, float percentage, const char* message) {
  OnLoadSceneStatus(status, percentage, message);
}

// Forces a single presented frame of screen masks: rendering is resumed for it and suspended again
// only while a load has suspended it, so a call outside a load leaves rendering on.
void VantelApp::redrawLoadingScreen(double now) {
  // Sound keeps playing through long loads.
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->updateEventSystem();
  m_lastLoadingRedraw = now;
  Vision::Video.ResumeRendering();
  if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
    main->Activate();
  Vision::Renderer.RenderScreenMasks();
  Vision::Video.Present();
  if (m_renderingSuspended)
    Vision::Video.SuspendRendering();
}

void VantelApp::OnInitEngine() {
  HavokManager::setupCollisionGroups();
  VisionApp_cl::OnInitEngine();

  VantelFontManager::sGlobalManager = new VantelFontManager();
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->init();
  VantelInputManager::sGlobalManager = new VantelInputManager();
  VantelInputManager::sGlobalManager->initInputMaps();

  // In the editor the game counts as still loading until OnHandleCallback sees a scene loaded in
  // mode 2 or 3.
  if (inEditor())
    Vantel::setInEditorPlayingAndStillLoading(true);
  Vision::GetTypeManager()->setSerializationBinder(&VantelEnemyTriggerSerializationBinder::sInstance);

  m_database.openDatabase();
  VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &m_database);
  Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
  VantelTriggerEnemyOnPlayerProgress::initKeyTables();

  Vision::SetUITimer(Vantel::MenuTimer);
  Vantel::fireWithoutData(Vantel::VantelOnInitEngine);
  Vision::Shaders.LoadShaderLibrary("shaders/ShadyVantel_fx.ShaderLib");
}

void VantelApp::OnDeInitEngine() {
  // Database listeners are told before the database closes, while they can still use it.
  VantelDatabaseCallbackDataObject data(&Vantel::VantelOnDeInitDatabase, &m_database);
  Vantel::VantelOnDeInitDatabase.TriggerCallbacks(&data);
  if (m_database.isOpen())
    m_database.closeDatabase();

  // The screen and input managers go first; Havok is only de-initialised, not deleted; the GUI,
  // network and font managers follow, and the engine's own de-init runs last.
  deleteManager(VantelScreenManager::sGlobalManager, "VantelScreenManager");
  deleteManager(VantelInputManager::sGlobalManager, "VantelInputManager");
  if (HavokManager::sGlobalManager)
    HavokManager::sGlobalManager->deInit();
  deleteManager(VantelInGameGUI::sGlobalManager, "VantelInGameGUI");
  deleteManager(VantelNetworkManager::sGlobalManager, "VantelNetworkManager");
  deleteManager(VantelFontManager::sGlobalManager, "VantelFontManager");

  VisionApp_cl::OnDeInitEngine();
}

void VantelApp::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnEditorModeChanged) {
    const int newMode = static_cast<VisEditorModeChangedDataObject_cl*>(data)->m_eNewMode;
    if (newMode == 0) {
      Vantel::setInEditorPlayingAndStillLoading(true);
      Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
      if (VantelStateMachine::sGlobalManager)
        VantelStateMachine::sGlobalManager->resetStates(VantelGlobalStates());
    } else if (newMode == 3) {
      if (VantelStateMachine::sGlobalManager)
        VantelStateMachine::sGlobalManager->resetStates({VantelStates::InGame, VantelStates::SinglePlayer});
    }
  } else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneLoaded) {
    if (editorMode() == 2 || editorMode() == 3) {
      Vantel::setInEditorPlayingAndStillLoading(false);
      if (VantelInputManager::sGlobalManager)
        VantelInputManager::sGlobalManager->initInputMaps();
    }
    // Applied after every scene load. With dt capped at 0.12 s, one frame fires the fixed-step
    // event about seven times (0.12 / 0.016667 = 7.2), and at most eight with a carried remainder.
    Vision::GetTimer()->SetMaxTimeDifference(0.12f);
  }
}
