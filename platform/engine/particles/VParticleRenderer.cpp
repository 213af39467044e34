/*
 * Turns live particle effects into textured quad geometry for drawing and counts drawn particles
 * afterwards. drawScene keeps the effects whose particle bounds may be visible, sorts them
 * farthest first by the squared distance of their box centre, and calls buildGeometry for each.
 * buildGeometry sorts an effect's groups into batches by texture and blending, opens one geometry
 * command per non-empty batch and writes six vertices per drawn particle, either facing the camera
 * at its angle or stretched along its screen motion. The work lists are static and reused from
 * call to call, so calls must not overlap.
 */
#include "engine/particles/VParticleRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/math/hkvLanes.h"
#include "engine/math/hkvMath.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"

namespace {
// writeQuad copies one 16-byte lane value over pos and color together, so this layout must hold.
static_assert(offsetof(VSimpleVertex, pos) == 0 && offsetof(VSimpleVertex, color) == 12 &&
                  offsetof(VSimpleVertex, uv) == 16,
              "a vertex starts with its position and colour in 16 bytes");

// Writes the six vertices of a particle's quad at `v`.
void writeQuad(VSimpleVertex* v, hkvLanes c, hkvLanes ax, hkvLanes ay, VColorRef color) {
  // ax points right on the picture, ay up; (0, 0) is the picture's top left.
  // Position and colour go out in one store per vertex, the colour's bytes
  // in the spare lane.
  const float colorBits = std::bit_cast<float>(color);
  auto put = [colorBits](VSimpleVertex& out, hkvLanes corner, float u, float w) {
    corner[3] = colorBits;
    std::memcpy(static_cast<void*>(&out), &corner, sizeof corner);
    out.uv = hkvVec2(u, w);
  };
  // Corners are the centre plus or minus the half axes; the two triangles share the diagonal from
  // topLeft to bottomRight.
  const hkvLanes topLeft = c - ax + ay, topRight = c + ax + ay;
  const hkvLanes bottomRight = c + ax - ay, bottomLeft = c - ax - ay;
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
  // An effect without particles adds no command.
  if (effect.GetParticleCount() == 0)
    return;
  const hkvVec3 right = view.cameraRight, up = view.cameraUp, forward = view.cameraForward;
  const hkvLanes rightLanes = hkvLanesOf(right), upLanes = hkvLanesOf(up);
  // The label names the source effect's file when there is one, else the effect's own file name;
  // countDrawnParticles matches commands by it.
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
  // groupBatch maps each group index to its batch's index in keys.
  groupBatch.assign(std::size_t(effect.GetParticleGroupCount()), 0);
  // The alpha pass runs first, so every alpha batch gets a lower index than any additive one and
  // is drawn before it.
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
    std::size_t particles = 0;
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      if (groupBatch[std::size_t(g)] == int(b))
        particles += std::size_t(effect.GetParticleGroup(g)->GetParticleCount());
    }
    // A batch whose groups hold no particles gets no command.
    if (particles == 0)
      continue;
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
    cmd.geometry = frame.takeGeometryBuffer(particles * 6);
    // out moves on by six vertices for each quad written.
    VSimpleVertex* out = cmd.geometry.data();
    // Neighbours in the list often share their angle (most pictures do not
    // turn): its cosine and sine are worked out once for them (the bits
    // compared, so that -0 keeps its own sine).
    std::uint32_t lastAngle = 0; // +0: cosine 1, sine +0
    float cs = 1.0f, sn = 0.0f;
    auto quad = [&](const VisParticle_t& p, float half, float stretch, VColorRef color) {
      // Zero-size or fully transparent particles are skipped, so fewer quads than particles may be
      // written.
      if (half <= 0.0f || color.a == 0)
        return;
      hkvLanes ax, ay;
      hkvVec3 motion;
      float speed = 0.0f;
      if (stretch > 0.0f) {
        // The velocity minus its part along the view direction: the motion as seen on the screen.
        motion = p.velocity - forward * p.velocity.dot(forward);
        speed = motion.getLength();
      }
      // With stretch off, or less than 1 mm/s of screen motion, the quad faces the camera at its
      // own angle instead.
      if (speed > 1e-3f) {
        hkvVec3 along = motion / speed;
        hkvVec3 across = along.cross(forward);
        across.normalize();
        ax = hkvLanesOf(across * half);
        // The long half axis grows by half of stretch times the full speed: half 0.5, stretch 0.1
        // and speed 10 give 0.5 + 0.5 = 1.0, a quad 2 long.
        ay = hkvLanesOf(along * (half + 0.5f * stretch * p.velocity.getLength()));
      } else {
        if (std::bit_cast<std::uint32_t>(p.angle) != lastAngle) {
          const float a = hkvMath::degToRad(p.angle);
          cs = std::cos(a);
          sn = std::sin(a);
          lastAngle = std::bit_cast<std::uint32_t>(p.angle);
        }
        // Right and up turned by the angle and scaled to half the size.
        ax = (rightLanes * hkvSplat(cs) + upLanes * hkvSplat(sn)) * hkvSplat(half);
        ay = (upLanes * hkvSplat(cs) - rightLanes * hkvSplat(sn)) * hkvSplat(half);
      }
      writeQuad(out, hkvLanesOf(p.position), ax, ay, color);
      out += 6;
      ++cmd.itemCount;
    };
    // Additive particles are drawn in the groups' order, blended ones
    // sorted farthest first.
    if (!keys[b].additive)
      order.clear();
    for (int g = 0; g < effect.GetParticleGroupCount(); ++g) {
      if (groupBatch[std::size_t(g)] != int(b))
        continue;
      const VisParticleGroup_cl* group = effect.GetParticleGroup(g);
      const VParticleEmitterDesc& desc = group->GetDescriptor();
      const VisParticle_t* particle = group->GetParticles();
      const int count = group->GetParticleCount();
      for (int i = 0; i < count; ++i) {
        const VisParticle_t& p = particle[i];
        // The age is clamped so the curves are read within 0..1.
        const float t = std::clamp(p.getNormalizedAge(), 0.0f, 1.0f);
        // Half the edge: the particle's size times the size curve at its age.
        const float half = p.size * desc.sizeAt(t) * 0.5f;
        if (keys[b].additive)
          quad(p, half, desc.stretch, desc.colorAt(t));
        else
          order.push_back(
              {(p.position - view.cameraPos).dot(forward), half, desc.stretch, desc.colorAt(t), &p});
      }
    }
    if (!keys[b].additive) {
      // Farthest first, so nearer particles blend over farther ones; the particles of all the
      // batch's groups are sorted together.
      std::sort(order.begin(), order.end(),
                [](const Sortable& a, const Sortable& c) { return a.depth > c.depth; });
      for (const Sortable& s : order)
        quad(*s.particle, s.half, s.stretch, s.color);
    }
    cmd.geometry.resize(std::size_t(out - cmd.geometry.data()));
    // When every particle was skipped, the buffer is handed back and the empty command removed.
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
    // Disposed effects, effects without a particle bounding box and those outside the view are
    // left out.
    if (e->IsDisposed() || !e->GetParticleBoundingBox(lo, hi) ||
        !VisVisibilityCollector_cl::mayBeVisible(v, lo, hi))
      continue;
    visible.push_back({((lo + hi) * 0.5f).getDistanceToSquared(v.cameraPos), e});
  }
  // The stable sort keeps the manager's order among equal distances.
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
  for (const Visible& e : visible)
    buildGeometry(*e.effect, v, context.view, *context.frame);
  // Cleared again so the static list holds no effect pointers between frames.
  visible.clear();
}

int VParticleRenderer::countDrawnParticles(const VDrawList& frame, const char* effectFile) {
  // Both sides go through makeKey, so two spellings that map to the same key count as the same
  // file.
  std::string key = effectFile ? VisTextureManager_cl::makeKey(effectFile) : std::string();
  int n = 0;
  for (const VDrawCommand* c : frame.getGeometry()) {
    // Without a file, every command whose label is a file known to the particle manager is
    // counted.
    if (effectFile ? VisTextureManager_cl::makeKey(c->label.c_str()) == key
                   : VisParticleGroupManager_cl::GlobalManager().FindFile(c->label.c_str()) != nullptr)
      n += c->itemCount;
  }
  return n;
}
