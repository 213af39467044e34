#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/render/IVRenderBackend.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VDebugRenderInterface.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VOverlayRenderer.h"
#include "engine/render/VRenderGameHook.h"
#include "engine/render/VTimeOfDay.h"
#include "engine/render/VisRenderContextContainer_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRendererNode_cl.h"

class VisionApp_cl;

// The engine's renderer (Vision::Renderer). A frame is recorded between
// BeginRendering and EndRendering (render contexts, their scenes, debug
// geometry, the overlay) and shown by Vision::Video.Present; the record of
// the last presented frame stays queryable (getLastFrame).
class VisRenderer_cl {
public:
  static constexpr int MAX_RENDERER_NODES = 16;

  VisRenderer_cl();
  ~VisRenderer_cl();
  VisRenderer_cl(const VisRenderer_cl&) = delete;
  VisRenderer_cl& operator=(const VisRenderer_cl&) = delete;

  // Frame: BeginRendering starts a new record (an unpresented one is dropped);
  // EndRendering fires the screen-mask render hook.
  void BeginRendering();
  void EndRendering();
  bool IsRendering() const { return m_inFrame; }

  // Renderer nodes: 16 slots. The renderer starts with a node in slot 0 that
  // holds the main render context (a node put in its place takes over the
  // main context only when its container holds it); the others are empty
  // unless set.
  VisRendererNode_cl* GetRendererNode(int index) const;
  void SetRendererNode(int index, VisRendererNode_cl* node);
  // The node being rendered (null: the main list). Setting it fires nothing;
  // the caller fires Vision::Callbacks.OnRendererNodeChanged.
  VisRendererNode_cl* GetCurrentRendererNode() const { return m_currentNode; }
  void SetCurrentRendererNode(VisRendererNode_cl* node) { m_currentNode = node; }

  // The main list of render contexts (empty at start: the main context is
  // in the node of slot 0).
  VisRenderContextContainer_cl* GetMainRenderContextContainer() { return &m_mainContexts; }

  // Draws the screen masks between frames (loading redraws): the render
  // hook's screen-mask entry into a frame of its own, shown by the next
  // Present. Nothing while rendering is suspended.
  void RenderScreenMasks();

  // 2D drawing into the frame being recorded; pairs with EndOverlayRendering.
  IVRender2DInterface* BeginOverlayRendering();
  void EndOverlayRendering();

  // Debug geometry in world space, drawn by the main context's next frame.
  IVRenderInterface* GetDebugRenderInterface() { return &m_debug; }

  // Texture filtering of 3D surfaces (VRenderSettings::TextureFilterMode:
  // 0 point, 1 bilinear, 7 trilinear, 8 anisotropic); other values are
  // refused with a warning.
  void SetDefaultTextureFilterMode(int mode);
  int GetDefaultTextureFilterMode() const { return m_filterMode; }
  // Mip level bias of 3D surfaces (negative: sharper); clamped to -4..4.
  void SetTextureLODBias(float bias);
  float GetTextureLODBias() const { return m_lodBias; }
  // Size of the 3D scene's picture per axis against the window's (0.25 to
  // 1; the 2D drawing keeps the window's size): the cost of a frame on a
  // software rasteriser lies in its pixels, a quarter of them at 0.5.
  void SetSceneResolutionScale(float scale);
  float GetSceneResolutionScale() const { return m_sceneScale; }
  // Entities whose bounding sphere would cover fewer than this many pixels
  // across in the picture they are drawn into are left out (0, the
  // default: none are; at most 16): a far coin of a few pixels costs the
  // same vertex work as a near one.
  void SetSmallObjectCulling(float pixels);
  float GetSmallObjectCulling() const { return m_smallObjectPixels; }
  // Lighting of lit surfaces per pixel (the default: sun, ambient, specular
  // highlights and point lights at each pixel) or, off, per vertex without
  // specular highlights: far fewer operations per pixel, with the light
  // blended across each triangle.
  void SetPerPixelLighting(bool perPixel) { m_perPixelLighting = perPixel; }
  bool GetPerPixelLighting() const { return m_perPixelLighting; }
  // Counting the pixels each frame shades (VRenderStats::pixelsShaded of
  // the frame record): a query that waits for the frame's drawing to
  // finish, so off at start; benchmarks switch it on.
  void SetCountShadedPixels(bool count);
  bool GetCountShadedPixels() const { return m_countPixels; }
  // Whether occlusion queries may be used to skip hidden objects.
  void SetUseHardwareOcclusion(bool use) { m_hardwareOcclusion = use; }
  bool GetUseHardwareOcclusion() const { return m_hardwareOcclusion; }

  // Scene-draw participants (see IVisSceneDrawParticipant): called for
  // every view of the world in ascending render order (equal orders in
  // registration order). A second registration of one participant only
  // changes its order. Participants may register and deregister others
  // while being called; changes apply from the next view on.
  void AddSceneDrawParticipant(IVisSceneDrawParticipant* participant, int renderOrder);
  void RemoveSceneDrawParticipant(IVisSceneDrawParticipant* participant);
  bool HasSceneDrawParticipant(const IVisSceneDrawParticipant* participant) const;

  // The time of day that lights the views of the world (see VTimeOfDay).
  VTimeOfDay& GetTimeOfDay() { return m_timeOfDay; }
  const VTimeOfDay& GetTimeOfDay() const { return m_timeOfDay; }

  // Saves the last presented picture as a BMP file; without a name as the
  // first free "Screenshot_NNNN.bmp" in the current folder. False with a
  // warning when there is no picture (the null video keeps none).
  bool SaveScreenShot(const char* fileName = nullptr);

  // Engine side.
  bool init(std::unique_ptr<IVRenderBackend> backend);
  void deInit();
  bool isRunning() const { return m_backend != nullptr; }
  IVRenderBackend* getBackend() const { return m_backend.get(); }
  bool checkShaderSupport(std::string& reason) const;
  // The frame being recorded, and the record of the last presented frame.
  VDrawList& getPendingFrame() { return m_pending; }
  const VDrawList& getLastFrame() const { return m_last; }
  int getPresentedFrameCount() const { return m_presented; }
  // Draws the pending frame with the gamma (Vision::Video.Present calls it).
  void presentFrame(const float gamma[3]);
  // Adds the queued debug geometry to the pending frame under a view.
  void emitDebugGeometry(int view) { m_debug.emit(m_pending.commands, view); }
  // Calls the scene-draw participants for a view of the pending frame;
  // `beforeParticipant`, when given, is called with each participant's
  // order right before it (the scene's own stages go there).
  void drawSceneParticipants(VisRenderContext_cl* context, int view,
                             const std::function<void(int)>& beforeParticipant = nullptr);
  // Fires the render hook at an entry point.
  static void fireRenderHook(unsigned entry);
  // The engine's frame of contexts and nodes (VisionApp_cl::Run): the main
  // list below priority 1000000, the enabled nodes, then the rest of the main
  // list, each context through the application's OnRenderScene.
  void renderFrame(VisionApp_cl* app);
  // Renders the contexts of a container whose priority p is min <= p < max.
  void renderContextsInRange(VisionApp_cl* app, VisRenderContextContainer_cl* container, float minPriority,
                             float maxPriority);

private:
  void startRecord();
  // Warns once per texture when a frame shows a placeholder for missing art.
  void reportPlaceholders(const VDrawList& frame);

  std::unique_ptr<IVRenderBackend> m_backend;
  VDrawList m_pending;
  VDrawList m_last;
  std::set<std::string> m_reportedPlaceholders;
  VOverlayRenderer m_overlay{m_pending};
  VDebugRenderInterface m_debug;
  VRenderGameHook m_gameHook;
  VisRenderContextContainer_cl m_mainContexts;
  VSmartPtr<VisRenderContext_cl> m_mainContext;
  VSmartPtr<VisRendererNode_cl> m_nodes[MAX_RENDERER_NODES];
  VisRendererNode_cl* m_currentNode = nullptr;
  bool m_inFrame = false;
  int m_overlayDepth = 0;
  int m_filterMode = 7;
  float m_lodBias = 0.0f;
  float m_sceneScale = 1.0f;
  float m_smallObjectPixels = 0.0f;
  bool m_perPixelLighting = true;
  bool m_hardwareOcclusion = false;
  bool m_countPixels = false;
  VTimeOfDay m_timeOfDay;
  int m_presented = 0;
  std::string m_backendError;
  struct Participant {
    IVisSceneDrawParticipant* participant;
    int order;
  };
  std::vector<Participant> m_participants;
};

namespace Vision {
extern VisRenderer_cl Renderer;
}
