#include "engine/particles/VParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/hkvMath.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"

namespace {
void pushQuad(std::vector<VSimpleVertex>& out, const hkvVec3& c, const hkvVec3& ax, const hkvVec3& ay,
              VColorRef color) {
  // ax points right on the picture, ay up; (0, 0) is the picture's top left.
  // The caller reserved the room, so the six vertices are written in place,
  // each field from registers: copying a vertex just written back out of the
  // buffer stalls on the stores of its parts.
  const hkvVec3 topLeft = c - ax + ay, topRight = c + ax + ay;
  const hkvVec3 bottomRight = c + ax - ay, bottomLeft = c - ax - ay;
  const std::size_t at = out.size();
  out.resize(at + 6);
  VSimpleVertex* v = out.data() + at;
  v[0].set(topLeft, color, hkvVec2(0.0f, 0.0f));
  v[1].set(topRight, color, hkvVec2(1.0f, 0.0f));
  v[2].set(bottomRight, color, hkvVec2(1.0f, 1.0f));
  v[3].set(topLeft, color, hkvVec2(0.0f, 0.0f));
  v[4].set(bottomRight, color, hkvVec2(1.0f, 1.0f));
  v[5].set(bottomLeft, color, hkvVec2(0.0f, 1.0f));
}

bool isAdditive(const VisParticleGroup_cl* group) {
  return group->GetDescriptor().blend == VParticleEmitterDesc::Blend::Additive;
}
} // namespace

void VParticleRenderer::buildGeometry(const VisParticleEffect_cl& effect, const VRenderView& view,
                                      int viewIndex, VDrawList& frame) {
  if (effect.GetParticleCount() == 0)
    return;
  const hkvVec3 right = view.cameraRight, up = view.cameraUp, forward = view.cameraForward;
  const char* label =
      effect.GetSourceEffect() ? effect.GetSourceEffect()->GetFilename() : effect.GetEffectFileName();

  // Batches: one per texture and blending, alpha before additive. The work
  // lists live on from call to call (drawing runs on the main thread).
  struct Key {
    VTextureObject* texture;
    bool additive;
  };
  struct Sortable {
    float depth;
    const VisParticleGroup_cl* group;
    int particle;
  };
  static std::vector<Key> keys;
  static std::vector<int> groupBatch;
  static std::vector<Sortable> order;
  keys.clear();
  groupBatch.assign(std::size_t(effect.GetParticleGroupCount()), 0);
  for (bool additive : {false, true}) {
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      const VisParticleGroup_cl* group = effect.GetParticleGroup(g);
      if (isAdditive(group) != additive)
        continue;
      auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) {
        return k.texture == group->GetTexture() && k.additive == additive;
      });
      if (it == keys.end()) {
        keys.push_back({group->GetTexture(), additive});
        it = keys.end() - 1;
      }
      groupBatch[std::size_t(g)] = int(it - keys.begin());
    }
  }

  for (std::size_t b = 0; b < keys.size(); ++b) {
    order.clear();
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      if (groupBatch[std::size_t(g)] != int(b))
        continue;
      const VisParticleGroup_cl* group = effect.GetParticleGroup(g);
      const VisParticle_t* particles = group->GetParticles();
      for (int i = 0; i < group->GetParticleCount(); ++i)
        order.push_back({(particles[i].position - view.cameraPos).dot(forward), group, i});
    }
    if (order.empty())
      continue;
    if (!keys[b].additive)
      std::sort(order.begin(), order.end(),
                [](const Sortable& a, const Sortable& c) { return a.depth > c.depth; });
    frame.commands.emplace_back();
    VDrawCommand& cmd = frame.commands.back();
    cmd.type = VDrawCommand::Type::Geometry;
    cmd.view = viewIndex;
    cmd.label = label;
    cmd.texture = keys[b].texture;
    cmd.textureName = keys[b].texture ? keys[b].texture->GetFilename() : "";
    cmd.state = VSimpleRenderState_t(keys[b].additive ? VIS_TRANSP_ADDITIVE : VIS_TRANSP_ALPHA,
                                     RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE |
                                         RENDERSTATEFLAG_FILTERING);
    cmd.geometry = frame.takeGeometryBuffer();
    cmd.geometry.reserve(order.size() * 6);
    for (const Sortable& s : order) {
      const VParticleEmitterDesc& desc = s.group->GetDescriptor();
      const VisParticle_t& p = s.group->GetParticles()[s.particle];
      float t = std::clamp(p.getNormalizedAge(), 0.0f, 1.0f);
      float half = p.size * desc.sizeAt(t) * 0.5f;
      VColorRef color = desc.colorAt(t);
      if (half <= 0.0f || color.a == 0)
        continue;
      hkvVec3 ax, ay;
      hkvVec3 motion;
      float speed = 0.0f;
      if (desc.stretch > 0.0f) {
        motion = p.velocity - forward * p.velocity.dot(forward);
        speed = motion.getLength();
      }
      if (speed > 1e-3f) {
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
      pushQuad(cmd.geometry, p.position, ax, ay, color);
      ++cmd.itemCount;
    }
    if (cmd.itemCount == 0) {
      frame.returnGeometryBuffer(std::move(cmd.geometry));
      frame.commands.pop_back();
    }
  }
}

void VParticleRenderer::drawScene(VSceneDrawContext& context) {
  const VRenderView& v = *context.viewInfo;
  struct Visible {
    float distance;
    VisParticleEffect_cl* effect;
  };
  static std::vector<Visible> visible;
  visible.clear();
  for (VisParticleEffect_cl* e : VisParticleGroupManager_cl::GlobalManager().getLiveInstances()) {
    hkvVec3 lo, hi;
    if (e->IsDisposed() || !e->GetParticleBoundingBox(lo, hi) ||
        !VisVisibilityCollector_cl::mayBeVisible(v, lo, hi))
      continue;
    visible.push_back({((lo + hi) * 0.5f).getDistanceToSquared(v.cameraPos), e});
  }
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
  for (const Visible& e : visible)
    buildGeometry(*e.effect, v, context.view, *context.frame);
  visible.clear();
}

int VParticleRenderer::countDrawnParticles(const VDrawList& frame, const char* effectFile) {
  std::string key = effectFile ? VisTextureManager_cl::makeKey(effectFile) : std::string();
  int n = 0;
  for (const VDrawCommand* c : frame.getGeometry()) {
    if (effectFile ? VisTextureManager_cl::makeKey(c->label.c_str()) == key
                   : VisParticleGroupManager_cl::GlobalManager().FindFile(c->label.c_str()) != nullptr)
      n += c->itemCount;
  }
  return n;
}
