#include "engine/particles/VParticleRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/math/hkvMath.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"

namespace {
// x, y, z and a spare lane side by side: the quads' corners are worked out
// for the three axes at once, each lane exactly as the vector's own
// arithmetic does it.
using Lanes = float __attribute__((vector_size(16)));

Lanes lanes(const hkvVec3& v) {
  return Lanes{v.x, v.y, v.z, 0.0f};
}
Lanes splat(float f) {
  return Lanes{f, f, f, f};
}

static_assert(offsetof(VSimpleVertex, pos) == 0 && offsetof(VSimpleVertex, color) == 12 &&
                  offsetof(VSimpleVertex, uv) == 16,
              "a vertex starts with its position and colour in 16 bytes");

// Writes the six vertices of a particle's quad at `v`.
void writeQuad(VSimpleVertex* v, Lanes c, Lanes ax, Lanes ay, VColorRef color) {
  // ax points right on the picture, ay up; (0, 0) is the picture's top left.
  // Position and colour go out in one store per vertex, the colour's bytes
  // in the spare lane.
  const float colorBits = std::bit_cast<float>(color);
  auto put = [colorBits](VSimpleVertex& out, Lanes corner, float u, float w) {
    corner[3] = colorBits;
    std::memcpy(static_cast<void*>(&out), &corner, sizeof corner);
    out.uv = hkvVec2(u, w);
  };
  const Lanes topLeft = c - ax + ay, topRight = c + ax + ay;
  const Lanes bottomRight = c + ax - ay, bottomLeft = c - ax - ay;
  put(v[0], topLeft, 0.0f, 0.0f);
  put(v[1], topRight, 1.0f, 0.0f);
  put(v[2], bottomRight, 1.0f, 1.0f);
  put(v[3], topLeft, 0.0f, 0.0f);
  put(v[4], bottomRight, 1.0f, 1.0f);
  put(v[5], bottomLeft, 0.0f, 1.0f);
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
  const Lanes rightLanes = lanes(right), upLanes = lanes(up);
  const char* label =
      effect.GetSourceEffect() ? effect.GetSourceEffect()->GetFilename() : effect.GetEffectFileName();

  // Batches: one per texture and blending, alpha before additive. The work
  // lists live on from call to call (drawing runs on the main thread).
  struct Key {
    VTextureObject* texture;
    bool additive;
  };
  // A particle in its batch's drawing order, with its size and colour of
  // this moment (worked out per group, where the group's curves are at hand).
  struct Sortable {
    float depth;
    float half;
    float stretch;
    VColorRef color;
    const VisParticle_t* particle;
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
      const VParticleEmitterDesc& desc = group->GetDescriptor();
      const VisParticle_t* particles = group->GetParticles();
      const int count = group->GetParticleCount();
      for (int i = 0; i < count; ++i) {
        const VisParticle_t& p = particles[i];
        const float t = std::clamp(p.getNormalizedAge(), 0.0f, 1.0f);
        order.push_back({(p.position - view.cameraPos).dot(forward), p.size * desc.sizeAt(t) * 0.5f, desc.stretch,
                         desc.colorAt(t), &p});
      }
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
    // Room for every quad at once; what is not used is cut off at the end.
    cmd.geometry = frame.takeGeometryBuffer(order.size() * 6);
    VSimpleVertex* out = cmd.geometry.data();
    // Neighbours in the list often share their angle (most pictures do not
    // turn): its cosine and sine are worked out once for them (the bits
    // compared, so that -0 keeps its own sine).
    std::uint32_t lastAngle = 0; // +0: cosine 1, sine +0
    float cs = 1.0f, sn = 0.0f;
    for (const Sortable& s : order) {
      const float half = s.half;
      if (half <= 0.0f || s.color.a == 0)
        continue;
      const VisParticle_t& p = *s.particle;
      Lanes ax, ay;
      hkvVec3 motion;
      float speed = 0.0f;
      if (s.stretch > 0.0f) {
        motion = p.velocity - forward * p.velocity.dot(forward);
        speed = motion.getLength();
      }
      if (speed > 1e-3f) {
        hkvVec3 along = motion / speed;
        hkvVec3 across = along.cross(forward);
        across.normalize();
        ax = lanes(across * half);
        ay = lanes(along * (half + 0.5f * s.stretch * p.velocity.getLength()));
      } else {
        if (std::bit_cast<std::uint32_t>(p.angle) != lastAngle) {
          const float a = hkvMath::degToRad(p.angle);
          cs = std::cos(a);
          sn = std::sin(a);
          lastAngle = std::bit_cast<std::uint32_t>(p.angle);
        }
        ax = (rightLanes * splat(cs) + upLanes * splat(sn)) * splat(half);
        ay = (upLanes * splat(cs) - rightLanes * splat(sn)) * splat(half);
      }
      writeQuad(out, lanes(p.position), ax, ay, s.color);
      out += 6;
      ++cmd.itemCount;
    }
    cmd.geometry.resize(std::size_t(out - cmd.geometry.data()));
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
