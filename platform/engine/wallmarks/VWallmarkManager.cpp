/*
 * Projects textured decals onto the game's static mesh instances, and keeps, ages and draws them.
 * CreateProjectedWallmark builds an oriented box from the projection direction and clips each
 * facing triangle of the overlapping meshes to it. The pieces are stored as fans of vertices with
 * texture coordinates, in a list kept oldest first and trimmed from the front past MAX_WALLMARKS.
 * The engine service starts the manager; after that it ticks after each scene update and empties
 * on scene unload. As a draw participant it batches the visible marks by texture and blending,
 * with alpha scaled by their fade.
 */
#include "engine/wallmarks/VWallmarkManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/app/IVisEngineService.h"
#include "engine/math/hkvMath.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisGame_cl.h"

namespace {
// The global g_wallmarkService is constructed during static initialisation and adds itself to the
// engine; initService and deInitService bracket the manager's callbacks and its draw
// participation.
class WallmarkService : public IVisEngineService {
public:
  WallmarkService() { Vision::addService(this); }
  int getServiceOrder() const override { return 901; }
  const char* getServiceName() const override { return "Wallmarks"; }
  bool initService(const VisAppConfig_cl&) override {
    VWallmarkManager::GlobalManager().start();
    return true;
  }
  void deInitService() override { VWallmarkManager::GlobalManager().stop(); }
};
WallmarkService g_wallmarkService;

// A point of a polygon being clipped, in the decal's frame (x, y across, z
// along the projection).
using Polygon = std::vector<hkvVec3>;

// Keeps the part of the polygon where sign * p[axis] <= limit.
void clipPolygon(const Polygon& in, Polygon& out, int axis, float sign, float limit) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const hkvVec3& a = in[i];
    const hkvVec3& b = in[(i + 1) % n];
    // Signed distances past the plane, where zero or negative is inside; an edge from da = -1 to
    // db = 3 crosses at t = -1 / (-1 - 3) = 0.25 of the way from a.
    float da = sign * a[axis] - limit;
    float db = sign * b[axis] - limit;
    if (da <= 0.0f)
      out.push_back(a);
    // Only a strict sign change adds a crossing; a point lying on the plane (distance 0) is kept
    // as it is, so no duplicate point is emitted.
    if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
      out.push_back(hkvVec3::lerp(a, b, da / (da - db)));
  }
}
} // namespace

VWallmarkManager& VWallmarkManager::GlobalManager() {
  // Allocated once and never deleted, so the manager stays usable while other statics are
  // destroyed.
  static VWallmarkManager* manager = new VWallmarkManager();
  return *manager;
}

VWallmarkManager::VWallmarkManager() {
  // The timer's frame difference drives aging; Tick ignores steps that are not positive.
  m_frameHook.action = [this] { Tick(Vision::GetTimer()->GetTimeDifference()); };
  m_unloadHook.action = [this] { RemoveAllWallmarks(); };
}

void VWallmarkManager::start() {
  Vision::Callbacks.OnUpdateSceneFinished.RegisterCallback(&m_frameHook);
  Vision::Callbacks.OnBeforeSceneUnloaded.RegisterCallback(&m_unloadHook);
  Vision::Renderer.AddSceneDrawParticipant(this, VRenderOrder::DECALS);
}

void VWallmarkManager::stop() {
  Vision::Callbacks.OnUpdateSceneFinished.DeregisterCallback(&m_frameHook);
  Vision::Callbacks.OnBeforeSceneUnloaded.DeregisterCallback(&m_unloadHook);
  Vision::Renderer.RemoveSceneDrawParticipant(this);
  RemoveAllWallmarks();
}

VProjectedWallmark* VWallmarkManager::GetWallmark(int index) const {
  // Indices outside 0..count-1 give null instead of indexing the vector.
  return index >= 0 && index < GetWallmarkCount() ? m_wallmarks[std::size_t(index)].GetPtr() : nullptr;
}

void VWallmarkManager::Tick(float dt) {
  // The negated comparison also rejects NaN, as well as zero and negative steps.
  if (!(dt > 0.0f))
    return;
  for (auto& w : m_wallmarks)
    w->age(dt);
  // remove_if keeps the survivors' relative order, so the list stays oldest first for eviction and
  // for GetWallmark(0).
  m_wallmarks.erase(
      std::remove_if(m_wallmarks.begin(), m_wallmarks.end(), [](const auto& w) { return w->IsDead(); }),
      m_wallmarks.end());
}

VProjectedWallmark* VWallmarkManager::CreateProjectedWallmark(const hkvVec3& position, const hkvVec3& origin,
                                                              float radius, float depth,
                                                              VTextureObject* texture, int transparency,
                                                              VColorRef color, float rotation, float lifetime,
                                                              float fadeOutTime) {
  // Non-finite values and a radius or depth that is not positive are refused with a warning before
  // anything is built; negative times pass this check and are clamped to 0 below.
  if (!position.isFinite() || !origin.isFinite() || !std::isfinite(radius) || !std::isfinite(depth) ||
      !std::isfinite(rotation) || !std::isfinite(lifetime) || !std::isfinite(fadeOutTime) ||
      !(radius > 0.0f) || !(depth > 0.0f)) {
    Vision::Error.Warning("CreateProjectedWallmark: position, size or times are not usable");
    return nullptr;
  }
  // The decal's frame: w along the projection, u and v across it, turned by
  // the rotation.
  hkvVec3 w = position - origin;
  // When normalising the projection direction fails, straight down is used.
  if (!w.normalize())
    w.set(0.0f, 0.0f, -1.0f);
  // The helper axis is world up unless w lies within about 26 degrees of vertical (|w.z| >= 0.9),
  // where world x keeps the cross product well away from zero; for w = (0,0,-1) this gives u =
  // (0,1,0) and v = w x u = (1,0,0).
  hkvVec3 u = std::fabs(w.z) < 0.9f ? hkvVec3(0, 0, 1).cross(w) : hkvVec3(1, 0, 0).cross(w);
  u.normalize();
  hkvVec3 v = w.cross(u);
  float a = hkvMath::degToRad(rotation);
  // At 90 degrees ru = v and rv = -u, so in the straight-down frame u becomes +x and v becomes -y.
  hkvVec3 ru = u * std::cos(a) + v * std::sin(a);
  hkvVec3 rv = v * std::cos(a) - u * std::sin(a);
  u = ru;
  v = rv;
  const float halfDepth = depth * 0.5f;
  VBoundingBox decalBox;
  // The world-axis box around the eight corners of the oriented decal box, used only to reject
  // whole mesh instances cheaply.
  for (int i = 0; i < 8; ++i)
    decalBox.expandToInclude(position + u * ((i & 1) ? radius : -radius) + v * ((i & 2) ? radius : -radius) +
                             w * ((i & 4) ? halfDepth : -halfDepth));

  VSmartPtr<VProjectedWallmark> mark = new VProjectedWallmark();
  mark->m_vPosition = position;
  mark->m_vDirection = w;
  mark->m_fRadius = radius;
  mark->m_spTexture = texture;
  mark->m_iTransparency = transparency;
  mark->m_color = color;
  mark->m_fLifetime = std::max(0.0f, lifetime);
  mark->m_fFadeOut = std::max(0.0f, fadeOutTime);

  // Maps a world point into the decal frame: x and y across the projection, z along it, all
  // relative to position.
  auto toDecal = [&](const hkvVec3& p) {
    hkvVec3 d = p - position;
    return hkvVec3(d.dot(u), d.dot(v), d.dot(w));
  };
  Polygon poly, scratch;
  VisGame_cl& game = Vision::Game;
  int triangles = 0;
  // The triangle budget is shared by all meshes; once MAX_TRIANGLES pieces exist, the remaining
  // instances and triangles are not visited.
  for (int m = 0; m < game.GetStaticMeshInstanceCount() && triangles < MAX_TRIANGLES; ++m) {
    VisStaticMeshInstance_cl* instance = game.GetStaticMeshInstance(m);
    VBaseMesh* mesh = instance ? instance->GetMesh() : nullptr;
    VBoundingBox box;
    if (!mesh || !instance->GetWorldBoundingBox(box))
      continue;
    // Instances whose world box misses the decal's world box on any axis are skipped.
    if (box.m_vMax.x < decalBox.m_vMin.x || box.m_vMin.x > decalBox.m_vMax.x ||
        box.m_vMax.y < decalBox.m_vMin.y || box.m_vMin.y > decalBox.m_vMax.y ||
        box.m_vMax.z < decalBox.m_vMin.z || box.m_vMin.z > decalBox.m_vMax.z)
      continue;
    const hkvMat3& rot = instance->GetRotationMatrix();
    const hkvVec3& pos = instance->GetPosition();
    const std::vector<hkvVec3>& points = mesh->GetPositions();
    const std::vector<std::uint32_t>& indices = mesh->GetIndices();
    for (std::size_t t = 0; t + 2 < indices.size() && triangles < MAX_TRIANGLES; t += 3) {
      hkvVec3 p[3];
      for (int k = 0; k < 3; ++k)
        p[k] = toDecal(rot * points[indices[t + std::size_t(k)]] + pos);
      // Quick rejection: all three corners beyond one face of the box.
      bool outside = false;
      for (int axis = 0; axis < 3 && !outside; ++axis) {
        // Across the projection the box reaches out to radius; along it, to halfDepth.
        float limit = axis == 2 ? halfDepth : radius;
        outside = (p[0][axis] > limit && p[1][axis] > limit && p[2][axis] > limit) ||
                  (p[0][axis] < -limit && p[1][axis] < -limit && p[2][axis] < -limit);
      }
      if (outside)
        continue;
      // Only surfaces that face the projection (their normal against it).
      hkvVec3 n = (p[1] - p[0]).cross(p[2] - p[0]);
      // A normal whose z is above -0.1 runs along the projection or nearly edge-on to it, which
      // drops surfaces facing away and the plate's sides (z = 0); triangles whose normal fails to
      // normalise are dropped too.
      if (!n.normalize() || n.z > -0.1f)
        continue;
      poly.assign(p, p + 3);
      // Clips against both faces of each axis, bouncing between poly and scratch so that poly
      // holds the result after every axis; stops once fewer than three points remain.
      for (int axis = 0; axis < 3 && poly.size() >= 3; ++axis) {
        float limit = axis == 2 ? halfDepth : radius;
        clipPolygon(poly, scratch, axis, 1.0f, limit);
        clipPolygon(scratch, poly, axis, -1.0f, limit);
      }
      if (poly.size() < 3)
        continue;
      auto vertex = [&](const hkvVec3& q) {
        VSimpleVertex out;
        // Maps q.x and q.y from -radius..radius onto 0..1, with the second coordinate flipped:
        // with radius 1, q = (1, 1) gives (1, 0).
        out.set(position + u * q.x + v * q.y + w * q.z, color,
                hkvVec2(0.5f + 0.5f * q.x / radius, 0.5f - 0.5f * q.y / radius));
        return out;
      };
      // A triangle clipped by a box stays convex, so a fan from poly[0] covers it: n points become
      // n - 2 triangles.
      for (std::size_t k = 1; k + 1 < poly.size() && triangles < MAX_TRIANGLES; ++k) {
        mark->m_vertices.push_back(vertex(poly[0]));
        mark->m_vertices.push_back(vertex(poly[k]));
        mark->m_vertices.push_back(vertex(poly[k + 1]));
        ++triangles;
      }
    }
  }
  // When nothing was stamped, the mark is dropped and never enters the list.
  if (mark->m_vertices.empty())
    return nullptr;
  m_wallmarks.push_back(mark);
  // The 257th mark evicts the oldest one at the front.
  if (int(m_wallmarks.size()) > MAX_WALLMARKS)
    m_wallmarks.erase(m_wallmarks.begin());
  return mark;
}

void VWallmarkManager::drawScene(VSceneDrawContext& context) {
  if (m_wallmarks.empty())
    return;
  const VRenderView& v = *context.viewInfo;
  // One command per texture and blending, in the order first made.
  std::vector<VDrawCommand> commands;
  for (const auto& mark : m_wallmarks) {
    hkvVec3 lo, hi;
    float fade = mark->GetFade();
    // Marks that have faded out, and marks whose box the view cannot see, add nothing.
    if (fade <= 0.0f || !mark->GetBoundingBox(lo, hi) || !VisVisibilityCollector_cl::mayBeVisible(v, lo, hi))
      continue;
    // Every kind other than additive is drawn alpha-blended, so a texture has at most two batches.
    int transparency =
        mark->GetTransparency() == VIS_TRANSP_ADDITIVE ? VIS_TRANSP_ADDITIVE : VIS_TRANSP_ALPHA;
    auto it = std::find_if(commands.begin(), commands.end(), [&](const VDrawCommand& c) {
      return c.texture.GetPtr() == mark->GetTexture() && c.state.GetTransparency() == transparency;
    });
    if (it == commands.end()) {
      VDrawCommand cmd;
      cmd.type = VDrawCommand::Type::Geometry;
      cmd.view = context.view;
      cmd.texture = mark->GetTexture();
      cmd.textureName = cmd.texture ? cmd.texture->GetFilename() : "";
      cmd.label = cmd.textureName;
      cmd.depthBias = DEPTH_BIAS;
      cmd.state =
          VSimpleRenderState_t(transparency, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE |
                                                 RENDERSTATEFLAG_FILTERING);
      commands.push_back(std::move(cmd));
      // push_back may reallocate, so the iterator is taken again from the new end.
      it = commands.end() - 1;
    }
    for (VSimpleVertex vertex : mark->GetVertices()) {
      // Alpha is scaled by the fade and rounded: 255 at fade 0.5 gives 127.5 + 0.5, stored as 128.
      vertex.color.a = std::uint8_t(float(vertex.color.a) * fade + 0.5f);
      it->geometry.push_back(vertex);
    }
    // itemCount counts wallmarks, not triangles.
    ++it->itemCount;
  }
  // Commands reach the frame in the order they were first made.
  for (VDrawCommand& c : commands)
    context.frame->commands.push_back(std::move(c));
}
