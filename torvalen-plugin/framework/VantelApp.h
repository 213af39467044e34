#pragma once
#include <memory>

#include "engine/app/VisionApp_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelTorvalenDB.h"

class VInputMap;
class VisRenderContextContainer_cl;

// True outside the engine's editor, or when the editor plays the game
// (mode 3). Everything that acts only while the game runs tests this.
bool isGameRunning();

// The game's engine application: the plug-in's init creates and installs it;
// the main program initialises the engine through it and calls Run once per
// frame. It owns the order of everything in a frame: the five phase events,
// the engine's update steps, the physics step, the network packets, the fixed
// 1/60 s event, rendering, frame-time snapping and the online callbacks.
class VantelApp : public VisionApp_cl, public IVisCallbackHandler_cl {
public:
  VantelApp();
  ~VantelApp() override;
  VantelApp(const VantelApp&) = delete;
  VantelApp& operator=(const VantelApp&) = delete;

  bool Run() override;
  void OnUpdateScene() override;
  void OnLoadSceneStatus(int status, float percentage, const char* message) override;
  void OnLoadProgress(int status, float percentage, const char* message) override;
  void OnInitEngine() override;
  void OnDeInitEngine() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Renders the contexts of a container whose priority p is
  // minPriority <= p < maxPriority, in index order.
  void renderContextsInRange(VisRenderContextContainer_cl* container, float minPriority, float maxPriority);

  VantelTorvalenDB& getDatabase() { return m_database; }
  VantelResourceManager& getResourceManager() { return m_resourceManager; }
  // Three triggers with two alternatives; trigger 2 (F10, single hit) takes
  // a screenshot.
  VInputMap& getDebugInputMap() { return *m_debugInputMap; }
  float getFixedStepAccumulator() const { return m_fixedStepAccumulator; }
  bool isRenderingSuspended() const { return m_renderingSuspended; }
  // Headless runs that look at no picture (the AI driver's play-through of
  // the levels) may leave the frames undrawn: everything else of the frame
  // runs as always. Drawing is on by default.
  void setDrawing(bool drawing) { m_drawing = drawing; }
  bool isDrawing() const { return m_drawing; }
  // Time (seconds) of the last loading-screen redraw.
  double getLastLoadingRedrawTime() const { return m_lastLoadingRedraw; }

  // Frame-time snapping: shifts the last five frame times, stores the new
  // time t and returns the frame time the next frame should use: exactly
  // 1/60 or 1/30 when both the five-frame average and t are close to it,
  // otherwise t.
  static float snapFrameTime(float frameTimes[5], float t);

  static constexpr float kFixedStep = 0.016666668f;

private:
  void redrawLoadingScreen(double now);
  void renderFrame();

  VantelTorvalenDB m_database;
  VantelResourceManager m_resourceManager;
  std::unique_ptr<VInputMap> m_debugInputMap;
  float m_fixedStepAccumulator = 0.0f;
  float m_frameTimes[5] = {kFixedStep, kFixedStep, kFixedStep, kFixedStep, kFixedStep};
  bool m_renderingSuspended = false;
  bool m_drawing = true;
  double m_lastLoadingRedraw = 0.0;
};
