#include "engine/particles/VParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/hkvMath.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VisVisibilityCollector_cl.h"

namespace {
// Camera axes of a view, taken from its view-projection rows.
void viewAxes(const VRenderView& view, hkvVec3& right, hkvVec3& up, hkvVec3& forward) {
  auto row = [&](int r) {
    return hkvVec3(view.viewProjection[0 * 4 + r], view.viewProjection[1 * 4 + r],
                   view.viewProjection[2 * 4 + r]);
  };
  right = row(0);
  up = row(1);
  forward = row(3);
  if (!right.normalize())
    right.set(0, -1, 0);
  if (!up.normalize())
    up.set(0, 0, 1);
  if (!forward.normalize())
    forward.set(1, 0, 0);
}

void pushQuad(std::vector<VEffectVertex>& out, const hkvVec3& c, const hkvVec3& ax, const hkvVec3& ay,
              VColorRef color) {
  // ax points right on the picture, ay up; (0, 0) is the picture's top left.
  VEffectVertex tl{c - ax + ay, 0.0f, 0.0f, color};
  VEffectVertex tr{c + ax + ay, 1.0f, 0.0f, color};
  VEffectVertex br{c + ax - ay, 1.0f, 1.0f, color};
  VEffectVertex bl{c - ax - ay, 0.0f, 1.0f, color};
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}
} // namespace

bool VParticleRenderer::buildGeometry(const VisParticleEffect_cl& effect, const VRenderView& view,
                                      VEffectGeometry& out) {
  out.name = effect.GetEffectFileName();
  out.particleCount = 0;
  out.vertices.clear();
  out.batches.clear();
  if (effect.GetParticleCount() == 0)
    return false;
  hkvVec3 right, up, forward;
  viewAxes(view, right, up, forward);

  // Batches: one per texture and blending, alpha before additive.
  struct Key {
    VTextureObject* texture;
    VEffectGeometry::Blend blend;
  };
  std::vector<Key> keys;
  std::vector<int> groupBatch(std::size_t(effect.GetParticleGroupCount()), 0);
  for (int pass = 0; pass < 2; ++pass) {
    auto wanted = pass == 0 ? VEffectGeometry::Blend::Alpha : VEffectGeometry::Blend::Additive;
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      const VisParticleGroup_cl* group = effect.GetParticleGroup(g);
      auto blend = group->GetDescriptor().blend == VParticleEmitterDesc::Blend::Additive
                       ? VEffectGeometry::Blend::Additive
                       : VEffectGeometry::Blend::Alpha;
      if (blend != wanted)
        continue;
      auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) {
        return k.texture == group->GetTexture() && k.blend == blend;
      });
      if (it == keys.end()) {
        keys.push_back({group->GetTexture(), blend});
        it = keys.end() - 1;
      }
      groupBatch[std::size_t(g)] = int(it - keys.begin());
    }
  }

  struct Sortable {
    float depth;
    int group;
    int particle;
  };
  std::vector<Sortable> order;
  out.vertices.reserve(std::size_t(effect.GetParticleCount()) * 6);
  for (std::size_t b = 0; b < keys.size(); ++b) {
    order.clear();
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      if (groupBatch[std::size_t(g)] != int(b))
        continue;
      const VisParticleGroup_cl* group = effect.GetParticleGroup(g);
      const VisParticle_t* particles = group->GetParticles();
      for (int i = 0; i < group->GetParticleCount(); ++i)
        order.push_back({(particles[i].position - view.cameraPos).dot(forward), g, i});
    }
    if (order.empty())
      continue;
    if (keys[b].blend == VEffectGeometry::Blend::Alpha)
      std::sort(order.begin(), order.end(),
                [](const Sortable& a, const Sortable& c) { return a.depth > c.depth; });
    VEffectGeometry::Batch batch;
    batch.texture = keys[b].texture;
    batch.blend = keys[b].blend;
    batch.firstVertex = int(out.vertices.size());
    for (const Sortable& s : order) {
      const VisParticleGroup_cl* group = effect.GetParticleGroup(s.group);
      const VParticleEmitterDesc& desc = group->GetDescriptor();
      const VisParticle_t& p = group->GetParticles()[s.particle];
      float t = std::clamp(p.getNormalizedAge(), 0.0f, 1.0f);
      float half = p.size * desc.sizeAt(t) * 0.5f;
      VColorRef color = desc.colorAt(t);
      if (half <= 0.0f || color.a == 0)
        continue;
      hkvVec3 ax, ay;
      hkvVec3 motion = p.velocity - forward * p.velocity.dot(forward);
      float speed = motion.getLength();
      if (desc.stretch > 0.0f && speed > 1e-3f) {
        ay = motion / speed;
        ax = ay.cross(forward);
        ax.normalize();
        ax *= half;
        ay *= half + 0.5f * desc.stretch * p.velocity.getLength();
      } else {
        float a = hkvMath::degToRad(p.angle);
        float cs = std::cos(a), sn = std::sin(a);
        ax = (right * cs + up * sn) * half;
        ay = (up * cs - right * sn) * half;
      }
      pushQuad(out.vertices, p.position, ax, ay, color);
      ++out.particleCount;
    }
    batch.vertexCount = int(out.vertices.size()) - batch.firstVertex;
    if (batch.vertexCount > 0)
      out.batches.push_back(batch);
  }
  return out.particleCount > 0;
}

void VParticleRenderer::recordSceneDraw(const VisRenderContext_cl&, VDrawList& frame, int view) {
  if (view < 0 || view >= int(frame.views.size()))
    return;
  const VRenderView& v = frame.views[std::size_t(view)];
  VisParticleGroupManager_cl& manager = VisParticleGroupManager_cl::GlobalManager();
  struct Visible {
    float distance;
    VisParticleEffect_cl* effect;
  };
  std::vector<Visible> visible;
  for (VisParticleEffect_cl* e : manager.getLiveInstances()) {
    hkvVec3 lo, hi;
    if (e->IsDisposed() || !e->GetParticleBoundingBox(lo, hi))
      continue;
    if (!VisVisibilityCollector_cl::mayBeVisible(v, lo, hi))
      continue;
    visible.push_back({((lo + hi) * 0.5f).getDistanceToSquared(v.cameraPos), e});
  }
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
  for (const Visible& e : visible) {
    VDrawCommand cmd;
    cmd.type = VDrawCommand::Type::Effect;
    cmd.view = view;
    if (buildGeometry(*e.effect, v, cmd.effect))
      frame.commands.push_back(std::move(cmd));
  }
}
