#pragma once
#include "engine/app/VisAppConfig_cl.h"
#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"

class IVisPhysicsModule_cl;

// Base of the engine application. The main program initialises the engine
// through it and calls Run once per frame until Run returns false.
class VisionApp_cl : public VRefCounter {
public:
  explicit VisionApp_cl(const char* name = "");
  ~VisionApp_cl() override;

  // Engine lifetime: InitEngine brings the engine's services up with the
  // configuration and then runs OnInitEngine; DeInitEngine runs
  // OnDeInitEngine and then takes the services down.
  virtual bool InitEngine(const VisAppConfig_cl& config);
  virtual void DeInitEngine();
  bool IsEngineInitialized() const { return m_engineInitialized; }
  const VisAppConfig_cl& GetConfig() const { return m_config; }

  virtual void OnInitEngine() {}
  virtual void OnDeInitEngine() {}

  // One frame; false when the application wants to quit. The engine's frame:
  // OnUpdateScene, Vision::Callbacks.OnFrameUpdatePreRender, the renderer's frame of render contexts (each through
  // OnRenderScene), OnFinishScene, Vision::Video.Present when the screen is
  // updated, then the timers.
  virtual bool Run();
  virtual void OnUpdateScene();
  // Draws the current render context (the one the renderer activated).
  virtual void OnRenderScene();
  virtual void OnFinishScene() {}

  // Scene loading feedback: 256 loading starts, 512 progress, 1024 finished.
  virtual void OnLoadSceneStatus(int status, float percentage, const char* message);
  // Progress of other long operations (background loading).
  virtual void OnLoadProgress(int status, float percentage, const char* message);

  virtual bool IsInputInitialized() { return true; }
  virtual bool WantsToQuit() const { return m_quit; }
  virtual void Quit() { m_quit = true; }

  // Whether Run presents the frame (the video swaps buffers).
  bool GetUpdateScreen() const { return m_updateScreen; }
  void SetUpdateScreen(bool update) { m_updateScreen = update; }

  IVisPhysicsModule_cl* GetPhysicsModule() const { return m_physics; }
  void SetPhysicsModule(IVisPhysicsModule_cl* module) { m_physics = module; }

  const char* GetName() const { return m_name.AsChar(); }

private:
  VString m_name;
  VisAppConfig_cl m_config;
  bool m_engineInitialized = false;
  bool m_quit = false;
  bool m_updateScreen = true;
  IVisPhysicsModule_cl* m_physics = nullptr;
};
