/*
 * Drives the engine's lifetime and frame loop for an application. InitEngine and DeInitEngine wrap
 * Vision::Init and Vision::DeInit around the subclass hooks. Run performs one frame in a fixed
 * order and ends with the timer updates.
 */
#include "engine/app/VisionApp_cl.h"

#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/video/VisVideo_cl.h"

VisionApp_cl::VisionApp_cl(const char* name) : m_name(name) {}

VisionApp_cl::~VisionApp_cl() = default;

bool VisionApp_cl::InitEngine(const VisAppConfig_cl& config) {
  // A second call returns true without reinitialising or replacing the stored configuration.
  if (m_engineInitialized)
    return true;
  m_config = config;
  if (!Vision::Init(config))
    return false;
  // The flag is set before OnInitEngine so the hook already sees IsEngineInitialized as true.
  m_engineInitialized = true;
  OnInitEngine();
  return true;
}

void VisionApp_cl::DeInitEngine() {
  if (!m_engineInitialized)
    return;
  OnDeInitEngine();
  Vision::DeInit();
  m_engineInitialized = false;
}

void VisionApp_cl::OnUpdateScene() {
  float dt = Vision::GetTimer()->GetTimeDifference();
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  if (m_physics) {
    m_physics->RunPhysics(dt);
    // Waiting before fetching makes sure an asynchronous module's step is complete before its
    // results are made visible, so scene-update handlers never see a half-finished step.
    m_physics->WaitForSimulationToComplete();
    m_physics->FetchPhysicsResults();
  }
  Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks();
}

bool VisionApp_cl::Run() {
  OnUpdateScene();
  IVisCallbackDataObject_cl preRender(&Vision::Callbacks.OnFrameUpdatePreRender);
  Vision::Callbacks.OnFrameUpdatePreRender.TriggerCallbacks(&preRender);
  Vision::Renderer.renderFrame(this);
  OnFinishScene();
  if (m_updateScreen)
    Vision::Video.Present();
  Vision::GetTimer()->Update();
  Vision::GetUITimer()->Update();
  return !WantsToQuit();
}

void VisionApp_cl::OnRenderScene() {
  if (VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext())
    context->OnRenderScene();
}

void VisionApp_cl::OnLoadSceneStatus(int, float, const char*) {}

void VisionApp_cl::OnLoadProgress(int, float, const char*) {}
