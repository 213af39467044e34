/*
 * Implements render contexts. Two function-local statics hold the main context and the current
 * one, and the destructor and setMainContext keep both from pointing at a destroyed or replaced
 * context. makeView, Project2D and GetTraceDirFromScreenPos share one pinhole model, built from
 * cameraBasis and the tangents of the half field-of-view angles, so they agree on where a point
 * lands on screen. OnRenderScene appends one view of the context to the renderer's pending frame,
 * together with a clear command and the scene's draw commands. It records nothing unless the
 * renderer is running.
 */
#include "engine/render/VisRenderContext_cl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Vision.h"
#include "engine/actions/VActionConsole.h"
#include "engine/render/VSceneRenderer.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/video/VisVideo_cl.h"

namespace {
// These are function-local statics, initialised on first call, so they read as null before any
// context exists, whatever order other files' globals are built in.
VisRenderContext_cl*& mainContext() {
  static VisRenderContext_cl* context = nullptr;
  return context;
}
VisRenderContext_cl*& currentContext() {
  static VisRenderContext_cl* context = nullptr;
  return context;
}
} // namespace

VisRenderContext_cl::VisRenderContext_cl() = default;

// A dying current context hands over to the main one, or to null when it is the main one itself;
// only after that is the main slot cleared.
VisRenderContext_cl::~VisRenderContext_cl() {
  if (currentContext() == this)
    currentContext() = mainContext() != this ? mainContext() : nullptr;
  if (mainContext() == this)
    mainContext() = nullptr;
}

VisRenderContext_cl* VisRenderContext_cl::GetMainRenderContext() {
  return mainContext();
}

VisRenderContext_cl* VisRenderContext_cl::GetCurrentContext() {
  return currentContext();
}

// The current context follows the new main only while it still equals the old main (the default
// state). A context activated explicitly stays current.
void VisRenderContext_cl::setMainContext(VisRenderContext_cl* context) {
  if (currentContext() == mainContext())
    currentContext() = context;
  mainContext() = context;
}

void VisRenderContext_cl::Activate() {
  currentContext() = this;
}

bool VisRenderContext_cl::IsMainContext() const {
  return mainContext() == this;
}

void VisRenderContext_cl::SetCamera(VisContextCamera_cl* camera) {
  m_camera = camera;
}

void VisRenderContext_cl::SetFOV(float horizontal, float vertical) {
  // Accepts finite values strictly between 0 and 180, and exactly 0 only where zeroAllowed is set,
  // so only the vertical value may mean "derive".
  auto valid = [](float v, bool zeroAllowed) {
    return std::isfinite(v) && ((zeroAllowed && v == 0.0f) || (v > 0.0f && v < 180.0f));
  };
  // Both values are refused together: SetFOV(90, 200) keeps the old pair unchanged.
  if (!valid(horizontal, false) || !valid(vertical, true)) {
    Vision::Error.Warning("Field of view %g / %g refused: degrees between 0 and 180 expected",
                          double(horizontal), double(vertical));
    return;
  }
  m_fovX = horizontal;
  m_fovY = vertical;
}

// Uses tan(v/2) = tan(h/2) / aspect. With h = 90 on 1920x1080, tan 45° = 1, 1 / 1.778 = 0.5625,
// atan gives 29.36°, so about 58.7°. A viewport with no area falls back to 16:9.
float VisRenderContext_cl::verticalFOV() const {
  if (m_fovY > 0.0f)
    return m_fovY;
  int x, y, w, h;
  GetViewport(x, y, w, h);
  float aspect = (w > 0 && h > 0) ? float(w) / float(h) : 16.0f / 9.0f;
  return hkvMath::radToDeg(2.0f * std::atan(std::tan(hkvMath::degToRad(m_fovX) * 0.5f) / aspect));
}

void VisRenderContext_cl::GetFOV(float& horizontal, float& vertical) const {
  horizontal = m_fovX;
  vertical = verticalFOV();
}

void VisRenderContext_cl::SetClipPlanes(float nearClip, float farClip) {
  // A refused pair leaves both planes unchanged. makeView divides by f - n, so near must stay
  // below far.
  if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip <= 0.0f || farClip <= nearClip) {
    Vision::Error.Warning("Clip planes %g / %g refused: 0 < near < far expected", double(nearClip),
                          double(farClip));
    return;
  }
  m_near = nearClip;
  m_far = farClip;
}

void VisRenderContext_cl::GetClipPlanes(float& nearClip, float& farClip) const {
  nearClip = m_near;
  farClip = m_far;
}

void VisRenderContext_cl::SetViewport(int x, int y, int width, int height) {
  // Only the size is checked; x and y may be negative. The viewport stays set until ResetViewport.
  if (width <= 0 || height <= 0) {
    Vision::Error.Warning("Viewport %d x %d refused", width, height);
    return;
  }
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  m_hasViewport = true;
}

void VisRenderContext_cl::GetViewport(int& x, int& y, int& width, int& height) const {
  if (m_hasViewport) {
    x = m_viewport[0];
    y = m_viewport[1];
    width = m_viewport[2];
    height = m_viewport[3];
    return;
  }
  // Without an explicit viewport, the video resolution is read on each call, so a mode change is
  // followed without resetting anything.
  x = y = 0;
  width = Vision::Video.GetXRes();
  height = Vision::Video.GetYRes();
}

void VisRenderContext_cl::cameraBasis(hkvVec3& pos, hkvVec3& right, hkvVec3& forward, hkvVec3& up) const {
  if (m_camera) {
    pos = m_camera->GetPosition();
    right = m_camera->getRight();
    forward = m_camera->getForward();
    up = m_camera->getUp();
    return;
  }
  // The camera-less default sits at the origin, looks along +X with +Z up, and has right along -Y.
  pos.set(0, 0, 0);
  right.set(0, -1, 0);
  forward.set(1, 0, 0);
  up.set(0, 0, 1);
}

VRenderView VisRenderContext_cl::makeView() const {
  VRenderView view;
  GetViewport(view.x, view.y, view.width, view.height);
  hkvVec3 pos, right, forward, up;
  cameraBasis(pos, right, forward, up);
  view.cameraPos = pos;
  view.cameraRight = right;
  view.cameraUp = up;
  view.cameraForward = forward;
  view.nearClip = m_near;
  view.farClip = m_far;
  float tx = std::tan(hkvMath::degToRad(m_fovX) * 0.5f);
  float ty = std::tan(hkvMath::degToRad(verticalFOV()) * 0.5f);
  float n = m_near, f = m_far;
  // a and b map camera depth d to clip depth a*d + b, with w = d. After the divide, d = n gives -1
  // and d = f gives +1.
  float a = (f + n) / (f - n), b = -2.0f * f * n / (f - n);
  // Rows of the view-projection matrix, stored column by column.
  const hkvVec3 rows[4] = {right / tx, up / ty, forward * a, forward};
  // Each offset folds the camera translation into the fourth column as the row's axis dotted with
  // -pos, scaled like the row.
  const float offsets[4] = {-right.dot(pos) / tx, -up.dot(pos) / ty, -forward.dot(pos) * a + b,
                            -forward.dot(pos)};
  // Column-major storage: element (row r, column c) sits at index c*4 + r.
  for (int r = 0; r < 4; ++r) {
    view.viewProjection[0 * 4 + r] = rows[r].x;
    view.viewProjection[1 * 4 + r] = rows[r].y;
    view.viewProjection[2 * 4 + r] = rows[r].z;
    view.viewProjection[3 * 4 + r] = offsets[r];
  }
  return view;
}

bool VisRenderContext_cl::Project2D(const hkvVec3& worldPos, float& x, float& y) const {
  if (!worldPos.isFinite())
    return false;
  hkvVec3 pos, right, forward, up;
  cameraBasis(pos, right, forward, up);
  hkvVec3 d = worldPos - pos;
  float depth = d.dot(forward);
  // The negated test also rejects NaN depth, and it rejects points on the camera plane before any
  // division by depth. x and y are left untouched on this path.
  if (!(depth > 0.0f))
    return false;
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  float tx = std::tan(hkvMath::degToRad(m_fovX) * 0.5f);
  float ty = std::tan(hkvMath::degToRad(verticalFOV()) * 0.5f);
  float nx = d.dot(right) / (depth * tx);
  float ny = d.dot(up) / (depth * ty);
  // Normalised -1..1 coordinates are mapped into the viewport with y growing downward. nx = 0 in a
  // 1280-wide viewport at vx = 0 gives x = 640.
  x = float(vx) + (1.0f + nx) * 0.5f * float(vw);
  y = float(vy) + (1.0f - ny) * 0.5f * float(vh);
  // Off-screen results are already written to x and y; only the return value reports them.
  return depth >= m_near && depth <= m_far && x >= float(vx) && x < float(vx + vw) && y >= float(vy) &&
         y < float(vy + vh);
}

// Inverts Project2D: the pixel becomes normalised -1..1 coordinates, and the ray passes through
// that point on the plane one unit along forward.
void VisRenderContext_cl::GetTraceDirFromScreenPos(float x, float y, hkvVec3& direction, float length) const {
  hkvVec3 pos, right, forward, up;
  cameraBasis(pos, right, forward, up);
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  // An empty viewport yields the centre ray.
  float nx = vw > 0 ? 2.0f * (x - float(vx)) / float(vw) - 1.0f : 0.0f;
  float ny = vh > 0 ? 1.0f - 2.0f * (y - float(vy)) / float(vh) : 0.0f;
  float tx = std::tan(hkvMath::degToRad(m_fovX) * 0.5f);
  float ty = std::tan(hkvMath::degToRad(verticalFOV()) * 0.5f);
  hkvVec3 d = forward + right * (nx * tx) + up * (ny * ty);
  // When normalize reports failure, the direction falls back to forward before scaling by length.
  if (!d.normalize())
    d = forward;
  direction = d * length;
}

void VisRenderContext_cl::GlobalTick() {}

void VisRenderContext_cl::OnRenderScene() {
  if (!Vision::Renderer.isRunning() || Vision::Video.IsRenderingSuspended())
    return;
  // The view's index is its position in the frame's view list, taken before push_back; the clear
  // command and every scene draw refer to that index.
  VDrawList& frame = Vision::Renderer.getPendingFrame();
  int view = int(frame.views.size());
  frame.views.push_back(makeView());
  Vision::Renderer.GetTimeOfDay().applyTo(frame.views.back());
  VSceneRenderer::collectLights(frame.views.back());
  VDrawCommand clear;
  clear.type = VDrawCommand::Type::Clear;
  clear.view = view;
  clear.color = m_clearColor;
  frame.commands.push_back(std::move(clear));

  // Results already produced by PerformVisibilityTests are reused. Otherwise objects are collected
  // on the spot into the local list, which must outlive drawScene.
  std::vector<VisVisibilityCollector_cl::VisibleObject> collected;
  const std::vector<VisVisibilityCollector_cl::VisibleObject>* visible = &collected;
  // Only this collector type exposes results, so any other collector implementation leads to
  // collection on the spot.
  auto* collector = dynamic_cast<VisVisibilityCollector_cl*>(m_collector.GetPtr());
  if (collector && collector->hasResults())
    visible = &collector->getVisibleObjects();
  else
    VisVisibilityCollector_cl::collect(this, collected);
  VSceneRenderer::drawScene(this, view, *visible);
  // Debug geometry, the GUI render hook and the overlay text go only into the main context's view.
  if (!IsMainContext())
    return;
  Vision::Renderer.emitDebugGeometry(view);
  VisRenderer_cl::fireRenderHook(RENDERHOOK_GUI);
  // Messages and the console share one overlay session; EndOverlayRendering resets the scissor
  // rectangle once the nesting depth returns to 0.
  IVRender2DInterface* overlay = Vision::Renderer.BeginOverlayRendering();
  Vision::Message.render(overlay);
  Vision::Console.render(overlay);
  Vision::Renderer.EndOverlayRendering();
}
