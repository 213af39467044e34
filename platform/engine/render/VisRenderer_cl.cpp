/*
 * Implements the global renderer. init starts a backend, falling back to the null backend on
 * failure, then puts the main context into the node of slot 0 and starts a frame record; deInit
 * takes all of this down again. renderFrame brackets each frame with BeginRendering and
 * EndRendering, and renders the low-priority part of the main list, the enabled nodes, then the
 * rest of the main list through renderContextsInRange. Each context's OnRenderScene appends views
 * and commands to m_pending. presentFrame hands m_pending to the backend and swaps it into m_last.
 */
#include "engine/render/VisRenderer_cl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Vision.h"
#include "engine/actions/VActionConsole.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VNullRenderBackend.h"
#include "engine/render/VRenderBackendRegistry.h"
#include "engine/render/VRenderSettings.h"
#include "engine/render/VScreenshotWriter.h"
#include "engine/render/VisContextDataObject_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisRendererNodeDataObject_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"

namespace Vision {
VisRenderer_cl Renderer;
}

VisRenderer_cl::VisRenderer_cl() = default;

VisRenderer_cl::~VisRenderer_cl() {
  // Without a proper de-initialisation (the program ends early) the backend's
  // context is gone already: forget it without touching it.
  if (VRenderBackendRegistry::get() == m_backend.get())
    VRenderBackendRegistry::set(nullptr);
}

// A previous backend is shut down first, so init may be called again. init returns true on both
// paths: a failed backend is replaced by VNullRenderBackend, and its error is kept for
// checkShaderSupport.
bool VisRenderer_cl::init(std::unique_ptr<IVRenderBackend> backend) {
  if (m_backend)
    deInit();
  m_backendError.clear();
  std::string error;
  if (!backend || !backend->init(error)) {
    m_backendError = backend ? error : "no renderer backend";
    Vision::Error.Warning("The %s renderer could not start (%s); nothing will be drawn",
                          backend ? backend->getName() : "?", m_backendError.c_str());
    if (backend)
      backend->deInit();
    backend = std::make_unique<VNullRenderBackend>();
    backend->init(error);
  }
  m_backend = std::move(backend);
  // The pixel-counting setting chosen before init is carried over to the new backend.
  m_backend->setCountShadedPixels(m_countPixels);
  VRenderBackendRegistry::set(m_backend.get());

  // The main context gets its own camera and collector, so PerformVisibilityTests on node 0's
  // container can produce results that OnRenderScene reuses.
  m_mainContext = new VisRenderContext_cl();
  m_mainContext->SetCamera(new VisContextCamera_cl());
  m_mainContext->SetVisibilityCollector(new VisVisibilityCollector_cl());
  // The main list is emptied because the main context lives in node 0, not in that list.
  m_mainContexts.Clear();
  // The main context is rendered by the renderer node in the first slot,
  // so that the node's post-processors apply to the game's view.
  m_nodes[0] = new VisRendererNode_cl();
  m_nodes[0]->GetContextContainer()->AddContext(m_mainContext);
  VisRenderContext_cl::setMainContext(m_mainContext);
  m_mainContext->Activate();
  m_presented = 0;
  // A record is started at once, so drawing done before the first BeginRendering has a sized frame
  // to go into.
  startRecord();
  Vision::Game.SetRenderHook(&m_gameHook);
  return true;
}

void VisRenderer_cl::deInit() {
  // Returns at once when no backend runs, so a second call does nothing.
  if (!m_backend)
    return;
  // The game's render hook is cleared only if it is still this renderer's.
  if (Vision::Game.GetRenderHook() == &m_gameHook)
    Vision::Game.SetRenderHook(nullptr);
  m_pending.clear();
  m_last.clear();
  m_reportedPlaceholders.clear();
  m_debug.clear();
  Vision::Message.clear();
  Vision::Message.releaseFont();
  Vision::Console.releaseFont();
  for (auto& node : m_nodes)
    node = nullptr;
  m_currentNode = nullptr;
  m_mainContexts.Clear();
  // Clearing the static before dropping m_mainContext keeps GetMainRenderContext from returning
  // the released context.
  VisRenderContext_cl::setMainContext(nullptr);
  m_mainContext = nullptr;
  Vision::Fonts.purgeUnused();
  Vision::TextureManager.purgeUnused();
  Vision::TextureManager.dropGpuCopies();
  // Fonts, textures and GPU copies are released before the backend is shut down.
  m_backend->deInit();
  VRenderBackendRegistry::set(nullptr);
  m_backend.reset();
  m_inFrame = false;
  m_overlayDepth = 0;
}

bool VisRenderer_cl::checkShaderSupport(std::string& reason) const {
  if (!m_backend) {
    reason = "the renderer is not running";
    return false;
  }
  // A backend that failed at init keeps reporting its stored error, even though the null backend
  // runs.
  if (!m_backendError.empty()) {
    reason = m_backendError;
    return false;
  }
  return m_backend->checkShaderSupport(reason);
}

// Each record copies the current settings and resolution, so a changed setting takes effect from
// the next record.
void VisRenderer_cl::startRecord() {
  m_pending.clear();
  m_pending.width = Vision::Video.GetXRes();
  m_pending.height = Vision::Video.GetYRes();
  m_pending.textureFilterMode = m_filterMode;
  m_pending.textureLODBias = m_lodBias;
  m_pending.sceneScale = m_sceneScale;
  m_pending.perPixelLighting = m_perPixelLighting;
}

void VisRenderer_cl::BeginRendering() {
  // Any unpresented pending record is discarded here.
  startRecord();
  m_inFrame = true;
}

void VisRenderer_cl::EndRendering() {
  // EndRendering without a matching BeginRendering does nothing.
  if (!m_inFrame)
    return;
  if (!Vision::Video.IsRenderingSuspended())
    fireRenderHook(RENDERHOOK_SCREENMASKS);
  m_inFrame = false;
}

VisRendererNode_cl* VisRenderer_cl::GetRendererNode(int index) const {
  return index >= 0 && index < MAX_RENDERER_NODES ? m_nodes[index].GetPtr() : nullptr;
}

void VisRenderer_cl::SetRendererNode(int index, VisRendererNode_cl* node) {
  if (index < 0 || index >= MAX_RENDERER_NODES) {
    Vision::Error.Warning("Renderer node slot %d does not exist (0 to %d)", index, MAX_RENDERER_NODES - 1);
    return;
  }
  // When the replaced slot holds the current node, the current node is cleared so it cannot
  // outlive its slot's reference. Setting the same node again keeps it current.
  if (m_currentNode == m_nodes[index].GetPtr() && node != m_currentNode)
    m_currentNode = nullptr;
  m_nodes[index] = node;
}

void VisRenderer_cl::RenderScreenMasks() {
  if (!m_backend || Vision::Video.IsRenderingSuspended())
    return;
  // Outside a frame the screen masks get a fresh record of their own; inside one they join the
  // record being made.
  if (!m_inFrame)
    startRecord();
  fireRenderHook(RENDERHOOK_SCREENMASKS);
}

IVRender2DInterface* VisRenderer_cl::BeginOverlayRendering() {
  ++m_overlayDepth;
  return &m_overlay;
}

void VisRenderer_cl::EndOverlayRendering() {
  // Only the outermost EndOverlayRendering resets the scissor rectangle; an unmatched call at
  // depth 0 is ignored.
  if (m_overlayDepth > 0 && --m_overlayDepth == 0)
    m_overlay.SetScissorRect(nullptr);
}

void VisRenderer_cl::SetDefaultTextureFilterMode(int mode) {
  if (!VRenderSettings::isValidFilterMode(mode)) {
    Vision::Error.Warning("Texture filter mode %d is not known (0, 1, 7 or 8); keeping %d", mode,
                          m_filterMode);
    return;
  }
  m_filterMode = mode;
}

void VisRenderer_cl::SetSceneResolutionScale(float scale) {
  // A non-finite scale becomes 1, and finite values are clamped: 0.1 becomes 0.25, 2 becomes 1.
  m_sceneScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

void VisRenderer_cl::SetSmallObjectCulling(float pixels) {
  // A non-finite value turns culling off (0), and 20 becomes 16.
  m_smallObjectPixels = std::isfinite(pixels) ? std::clamp(pixels, 0.0f, 16.0f) : 0.0f;
}

void VisRenderer_cl::SetCountShadedPixels(bool count) {
  // The value is stored even without a backend, so init can apply it later.
  m_countPixels = count;
  if (m_backend)
    m_backend->setCountShadedPixels(count);
}

void VisRenderer_cl::SetTextureLODBias(float bias) {
  // A non-finite bias is refused with a warning, unlike scale and culling, which fall back
  // silently. Finite values are clamped, so -6 becomes -4.
  if (!std::isfinite(bias)) {
    Vision::Error.Warning("Texture LOD bias must be a number; keeping %g", double(m_lodBias));
    return;
  }
  m_lodBias = std::clamp(bias, -4.0f, 4.0f);
}

bool VisRenderer_cl::SaveScreenShot(const char* fileName) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!m_backend || !m_backend->readPresentedPixels(w, h, rgba)) {
    Vision::Error.Warning("Screenshot not saved: there is no picture to save");
    return false;
  }
  // A null or empty name asks for the next free default name in the output directory; an empty
  // answer means none is free.
  std::string path = fileName && *fileName
                         ? std::string(fileName)
                         : VScreenshotWriter::nextDefaultName(Vision::File.GetOutputDirectory());
  std::string error;
  if (path.empty()) {
    Vision::Error.Warning("Screenshot not saved: every default name is taken");
    return false;
  }
  if (!VScreenshotWriter::writeBmp(path, w, h, rgba, error)) {
    Vision::Error.Warning("Screenshot not saved: %s", error.c_str());
    return false;
  }
  Vision::Error.SystemMessage("Screenshot saved to %s", path.c_str());
  return true;
}

void VisRenderer_cl::presentFrame(const float gamma[3]) {
  if (!m_backend)
    return;
  // A record with no size takes the current resolution. The backend's statistics are stored in the
  // record before it becomes m_last.
  if (m_pending.width <= 0 || m_pending.height <= 0) {
    m_pending.width = Vision::Video.GetXRes();
    m_pending.height = Vision::Video.GetYRes();
  }
  m_pending.stats = m_backend->presentFrame(m_pending, gamma);
  reportPlaceholders(m_pending);
  // The frame becomes the record of the last one; the one before it is
  // cleared for recording, so that the lists keep their memory.
  std::swap(m_last, m_pending);
  startRecord();
  ++m_presented;
}

void VisRenderer_cl::reportPlaceholders(const VDrawList& frame) {
  for (const VDrawCommand* c : frame.getVisiblePlaceholders()) {
    // Keying by the texture manager's key makes each texture warn once until deInit clears the
    // set.
    if (m_reportedPlaceholders.insert(VisTextureManager_cl::makeKey(c->textureName.c_str())).second)
      Vision::Error.Warning("Texture '%s' is on screen as a placeholder: there is no art for it",
                            c->textureName.c_str());
  }
}

void VisRenderer_cl::AddSceneDrawParticipant(IVisSceneDrawParticipant* participant, int renderOrder) {
  if (!participant)
    return;
  // Removing first turns a second registration into a reorder. upper_bound inserts after every
  // equal order, so equal orders keep registration order.
  RemoveSceneDrawParticipant(participant);
  auto pos = std::upper_bound(m_participants.begin(), m_participants.end(), renderOrder,
                              [](int order, const Participant& p) { return order < p.order; });
  m_participants.insert(pos, Participant{participant, renderOrder});
}

void VisRenderer_cl::RemoveSceneDrawParticipant(IVisSceneDrawParticipant* participant) {
  m_participants.erase(std::remove_if(m_participants.begin(), m_participants.end(),
                                      [&](const Participant& p) { return p.participant == participant; }),
                       m_participants.end());
}

bool VisRenderer_cl::HasSceneDrawParticipant(const IVisSceneDrawParticipant* participant) const {
  return std::any_of(m_participants.begin(), m_participants.end(),
                     [&](const Participant& p) { return p.participant == participant; });
}

void VisRenderer_cl::drawSceneParticipants(VisRenderContext_cl* context, int view,
                                           const std::function<void(int)>& beforeParticipant) {
  // An index outside the pending frame's views does nothing.
  if (view < 0 || view >= int(m_pending.views.size()))
    return;
  // A copy: participants may change the list while they are called.
  std::vector<Participant> participants = m_participants;
  for (const Participant& p : participants) {
    // Membership is checked again after beforeParticipant, because that callback or an earlier
    // participant may have removed this one.
    if (!HasSceneDrawParticipant(p.participant))
      continue;
    if (beforeParticipant)
      beforeParticipant(p.order);
    if (!HasSceneDrawParticipant(p.participant))
      continue;
    VSceneDrawContext ctx;
    ctx.context = context;
    ctx.view = view;
    // viewInfo points into m_pending.views and stays valid only while no view is added to the
    // frame.
    ctx.viewInfo = &m_pending.views[std::size_t(view)];
    ctx.renderFilterMask = context ? context->GetRenderFilterMask() : 0xFFFFFFFFu;
    ctx.frame = &m_pending;
    p.participant->drawScene(ctx);
  }
}

// The returned reference points into frame->commands, and a later push_back may invalidate it.
VDrawCommand& VSceneDrawContext::addGeometry() {
  VDrawCommand cmd;
  cmd.type = VDrawCommand::Type::Geometry;
  cmd.view = view;
  frame->commands.push_back(std::move(cmd));
  return frame->commands.back();
}

void VisRenderer_cl::fireRenderHook(unsigned entry) {
  VisRenderHookDataObject_cl data(&Vision::Callbacks.OnRenderHook, entry);
  Vision::Callbacks.OnRenderHook.TriggerCallbacks(&data);
}

void VisRenderer_cl::renderContextsInRange(VisionApp_cl* app, VisRenderContextContainer_cl* container,
                                           float minPriority, float maxPriority) {
  if (!container)
    return;
  for (int i = 0; i < container->GetLength(); ++i) {
    // The smart pointer keeps the context alive if a callback removes it from the container.
    VSmartPtr<VisRenderContext_cl> context = container->GetAt(i);
    if (!context)
      continue;
    float p = context->GetRenderPriority();
    // The range is half-open, and the negated form also skips a NaN priority.
    if (!(minPriority <= p && p < maxPriority))
      continue;
    if (!context->GetRenderingEnabled()) {
      context->SetRecentlyRendered(false);
      continue;
    }
    VisContextDataObject_cl data(&Vision::Callbacks.OnRenderContextSwitching, m_currentNode, context);
    Vision::Callbacks.OnRenderContextSwitching.TriggerCallbacks(&data);
    // A skipped context keeps its previous recently-rendered flag.
    if (data.m_bSkipRendering)
      continue;
    context->SetRecentlyRendered(true);
    // Activation comes before OnRenderScene because the application's OnRenderScene draws the
    // current context.
    context->Activate();
    VisRenderContext_cl::GlobalTick();
    if (app)
      app->OnRenderScene();
    else
      context->OnRenderScene();
  }
  // This runs even when every context was skipped.
  container->notifyRenderingFinished();
}

void VisRenderer_cl::renderFrame(VisionApp_cl* app) {
  BeginRendering();
  auto nodeChanged = [this](VisRendererNode_cl* node) {
    SetCurrentRendererNode(node);
    VisRendererNodeDataObject_cl data(&Vision::Callbacks.OnRendererNodeChanged, node);
    Vision::Callbacks.OnRendererNodeChanged.TriggerCallbacks(&data);
  };
  nodeChanged(nullptr);
  m_mainContexts.PerformVisibilityTests();
  // Priority 1000000 splits the main list: priority 0 renders before the nodes, 2000000 after
  // them.
  renderContextsInRange(app, &m_mainContexts, -FLT_MAX, 1000000.0f);
  for (int i = 0; i < MAX_RENDERER_NODES; ++i) {
    // The local smart pointer keeps the node alive if a callback replaces its slot.
    VSmartPtr<VisRendererNode_cl> node = m_nodes[i];
    if (!node || !node->GetRenderingEnabled())
      continue;
    nodeChanged(node);
    node->GetContextContainer()->PerformVisibilityTests();
    renderContextsInRange(app, node->GetContextContainer(), -FLT_MAX, FLT_MAX);
  }
  // The node is reset without firing OnRendererNodeChanged.
  SetCurrentRendererNode(nullptr);
  renderContextsInRange(app, &m_mainContexts, 1000000.0f, FLT_MAX);
  EndRendering();
}
