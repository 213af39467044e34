#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/IVisVisibilityCollector_cl.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VisContextCamera_cl.h"

// A view of the world: a camera with its projection, a viewport on the
// screen, a render priority and a visibility collector. Contexts live in a
// context container (the renderer's main list or a renderer node's); the
// frame renders each enabled one through the application's OnRenderScene,
// which draws the context that was activated last.
class VisRenderContext_cl : public VRefCounter {
public:
  VisRenderContext_cl();
  ~VisRenderContext_cl() override;

  // The engine's main context (exists while the renderer runs).
  static VisRenderContext_cl* GetMainRenderContext();
  // The context activated last (the main context by default).
  static VisRenderContext_cl* GetCurrentContext();
  // Makes this the current context.
  void Activate();
  bool IsMainContext() const;

  float GetRenderPriority() const { return m_priority; }
  void SetRenderPriority(float priority) { m_priority = priority; }
  bool GetRenderingEnabled() const { return m_enabled; }
  void SetRenderingEnabled(bool enabled) { m_enabled = enabled; }
  bool WasRecentlyRendered() const { return m_recentlyRendered; }
  void SetRecentlyRendered(bool rendered) { m_recentlyRendered = rendered; }

  VisContextCamera_cl* GetCamera() const { return m_camera; }
  void SetCamera(VisContextCamera_cl* camera);
  IVisVisibilityCollector_cl* GetVisibilityCollector() const { return m_collector; }
  void SetVisibilityCollector(IVisVisibilityCollector_cl* collector) { m_collector = collector; }

  // Field of view in degrees. A vertical value of 0 is derived from the
  // horizontal one and the viewport's aspect ratio. Values outside
  // (0, 180) are refused with a warning.
  void SetFOV(float horizontal, float vertical = 0.0f);
  // The horizontal value and the vertical one in effect (derived when 0 was set).
  void GetFOV(float& horizontal, float& vertical) const;
  // Near and far clipping distances (0 < near < far).
  void SetClipPlanes(float nearClip, float farClip);
  void GetClipPlanes(float& nearClip, float& farClip) const;
  // Viewport in screen pixels; a context without one covers the whole screen
  // in whatever mode is set.
  void SetViewport(int x, int y, int width, int height);
  void ResetViewport() { m_hasViewport = false; }
  void GetViewport(int& x, int& y, int& width, int& height) const;
  VColorRef GetClearColor() const { return m_clearColor; }
  void SetClearColor(VColorRef color) { m_clearColor = color; }
  // Entities are drawn when their visibility bitmask shares a bit with this.
  unsigned GetRenderFilterMask() const { return m_filterMask; }
  void SetRenderFilterMask(unsigned mask) { m_filterMask = mask; }

  // Screen position of a world point. True when the point lies between the
  // clipping planes and inside the viewport. x and y are written for every
  // point in front of the camera (also off-screen), and left alone for points
  // on or behind the camera plane.
  bool Project2D(const hkvVec3& worldPos, float& x, float& y) const;
  // World direction through a screen position, scaled to `length`.
  void GetTraceDirFromScreenPos(float x, float y, hkvVec3& direction, float length) const;

  // Flat colours of the world's meshes (they carry no materials): level
  // geometry and entity models.
  static constexpr VColorRef staticMeshColor{150, 160, 140, 255};
  static constexpr VColorRef entityMeshColor{210, 200, 180, 255};

  // Draws the context: clears its viewport, the world as its camera sees it
  // (the visible objects, lit by one directional light),
  // queued debug geometry and, for the main context, the user interface
  // (Vision::Callbacks.OnRenderHook) and on-screen messages. Nothing while
  // rendering is suspended.
  virtual void OnRenderScene();

  // The engine's per-context tick of a frame. Cameras follow the objects
  // they are attached to through the object hierarchy as soon as those move,
  // so there is nothing left to bring up to date here.
  static void GlobalTick();

  // Camera, projection and viewport of this context as the backend needs them.
  VRenderView makeView() const;

  // Renderer side.
  static void setMainContext(VisRenderContext_cl* context);

private:
  float verticalFOV() const;
  void cameraBasis(hkvVec3& pos, hkvVec3& right, hkvVec3& forward, hkvVec3& up) const;

  float m_priority = 0.0f;
  bool m_enabled = true;
  bool m_recentlyRendered = false;
  VSmartPtr<VisContextCamera_cl> m_camera;
  VSmartPtr<IVisVisibilityCollector_cl> m_collector;
  float m_fovX = 90.0f;
  float m_fovY = 0.0f;
  float m_near = 0.2f;
  float m_far = 10000.0f;
  bool m_hasViewport = false;
  int m_viewport[4] = {0, 0, 0, 0};
  VColorRef m_clearColor{0, 0, 0, 255};
  unsigned m_filterMask = 0xFFFFFFFFu;
};
