/*
 * Turns the visible objects of one render-context view into mesh draw commands in the renderer's
 * pending frame, and picks the point lights for a view. drawScene builds one command per triangle
 * run and splits the commands into opaque and blended draws. It moves the opaque draws into the
 * frame at once, sorted nearest first. The blended draws, sorted farthest first, become one stage
 * among the mesh-buffer objects' stages. Scene participants run between stages by render order,
 * and the current renderer node's post-processors run last.
 */
#include "engine/render/VSceneRenderer.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisMeshBufferObject_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRendererNode_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshDrawChunks.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
// A surface's draw (its place in the frame's work list of commands) and its
// distance from the camera: the draws are ordered by these small keys, and
// each command is moved only once, into the frame.
struct SurfaceDraw {
  float distance;
  std::uint32_t command;
};

// Distance from a point to the nearest point of a box (0 inside it).
float distanceTo(const VBoundingBox& box, const hkvVec3& p) {
  // Each coordinate is clamped into the box. For a box from (0,0,0) to (2,2,2) and p = (5,1,1),
  // the nearest point is (2,1,1) and the distance is 3.
  const hkvVec3 nearest(std::clamp(p.x, box.m_vMin.x, box.m_vMax.x), std::clamp(p.y, box.m_vMin.y, box.m_vMax.y),
                        std::clamp(p.z, box.m_vMin.z, box.m_vMax.z));
  return (nearest - p).getLength();
}

// The draw of one run of a model's triangles.
bool makeSurfaceCommand(const VisVisibilityCollector_cl::VisibleObject& v, VBaseMesh* mesh,
                        VisSurfaceTextureSet_cl* set, const VBaseMeshSubmesh& run, int view,
                        VDrawCommand& c) {
  // Returns true when the surface is blended (its transparency is not VIS_TRANSP_NONE).
  c.type = VDrawCommand::Type::Mesh;
  c.view = view;
  c.mesh = mesh;
  c.meshName = mesh->GetFilename();
  c.firstIndex = run.firstIndex;
  c.indexCount = run.indexCount;
  hkvMat4 world = v.object->GetWorldMatrix();
  std::copy(world.data(), world.data() + 16, c.transform);
  VisSurface_cl* surface = mesh->GetSurface(run.surface);
  // A run without a surface is drawn opaque in a fixed colour, chosen by whether it belongs to
  // static geometry or to an entity.
  if (!surface) {
    c.color = v.staticGeometry ? VisRenderContext_cl::staticMeshColor : VisRenderContext_cl::entityMeshColor;
    c.state = VSimpleRenderState_t(VIS_TRANSP_NONE, 0);
    return false;
  }
  c.surfaceName = surface->GetName();
  c.color = surface->GetBaseColor();
  // A texture from the entity's custom set comes first; the surface's own diffuse texture is used
  // only when the set has none.
  VTextureObject* texture = set ? set->GetDiffuseTexture(run.surface) : nullptr;
  if (!texture)
    texture = surface->GetDiffuseTexture();
  c.texture = texture;
  c.textureName = texture ? texture->GetFilename() : "";
  int transparency = surface->GetTransparencyType();
  bool doubleSided = surface->IsDoubleSided();
  // Depth writes start on only for opaque surfaces.
  bool depthWrite = transparency == VIS_TRANSP_NONE;
  // The technique is looked up like the texture: the custom set first, then the surface.
  VCompiledTechnique* technique = set ? set->GetTechnique(run.surface) : nullptr;
  if (!technique)
    technique = surface->GetTechnique();
  if (technique) {
    c.techniqueName = technique->GetEffectName();
    if (VCompiledShaderPass* pass = technique->GetShader(0)) {
      // The command gets its own copy of the first pass's constant buffer, which is then filled
      // with this object's constants.
      c.constants = *pass->GetConstantBuffer(1);
      pass->UpdateObjectConstants(v.object, c.constants);
    }
    if (VCompiledEffect* effect = technique->GetSourceEffect()) {
      c.lit = effect->GetShadingModel() == VShadingModel::Lit;
      // An effect transparency below 0 leaves the surface's value in place.
      if (effect->GetTransparency() >= 0)
        transparency = effect->GetTransparency();
      doubleSided = doubleSided || effect->IsDoubleSided();
      // Depth writes are decided again here: the effect must allow them and the final transparency
      // must be opaque.
      depthWrite = effect->GetDepthWrite() && transparency == VIS_TRANSP_NONE;
    }
  }
  // The surface's alpha-test threshold is added only when it is above 0 and the constants have no
  // AlphaThreshold yet.
  if (surface->GetAlphaTestThreshold() > 0.0f && c.constants.GetRegisterByName("AlphaThreshold") < 0)
    c.constants.SetValue("AlphaThreshold", {surface->GetAlphaTestThreshold(), 0, 0, 0});
  unsigned flags = (doubleSided ? unsigned(RENDERSTATEFLAG_DOUBLESIDED) : 0u) |
                   (depthWrite ? 0u : unsigned(RENDERSTATEFLAG_NODEPTHWRITE));
  c.state = VSimpleRenderState_t(transparency, flags);
  return transparency != VIS_TRANSP_NONE;
}
} // namespace

void VSceneRenderer::collectLights(VRenderView& view) {
  view.lights.clear();
  struct Candidate {
    const VisLightSource_cl* light;
    float distance;
  };
  std::vector<Candidate> candidates;
  for (const VisLightSource_cl* l : VisLightSource_cl::GetAllLights()) {
    // Lights that are disabled, have zero or negative intensity, or have no references are
    // skipped.
    if (!l->IsEnabled() || l->GetIntensity() <= 0.0f || l->GetRefCount() <= 0)
      continue;
    hkvVec3 p = l->GetPosition();
    // The light's reach is a cube with sides of twice its radius around its position, and it is
    // tested against the view.
    hkvVec3 r(l->GetRadius(), l->GetRadius(), l->GetRadius());
    if (!VisVisibilityCollector_cl::mayBeVisible(view, p - r, p + r))
      continue;
    candidates.push_back({l, (p - view.cameraPos).getLength()});
  }
  // Lights at equal distance keep the order GetAllLights gives.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  for (const Candidate& c : candidates) {
    // Past the per-view limit the farther lights are dropped.
    if (int(view.lights.size()) >= VisLightSource_cl::MAX_LIGHTS_PER_VIEW)
      break;
    VRenderLight light;
    light.position = c.light->GetPosition();
    light.radius = c.light->GetRadius();
    VColorRef col = c.light->GetColor();
    // The colour channel is scaled by intensity / 255. A channel of 255 at intensity 1 gives 1.0.
    float k = c.light->GetIntensity() / 255.0f;
    light.color[0] = col.r * k;
    light.color[1] = col.g * k;
    light.color[2] = col.b * k;
    view.lights.push_back(light);
  }
}

void VSceneRenderer::drawScene(VisRenderContext_cl* context, int view,
                               const std::vector<VisVisibilityCollector_cl::VisibleObject>& visible) {
  VDrawList& frame = Vision::Renderer.getPendingFrame();
  // `view` must index an existing view of the pending frame.
  const hkvVec3 camera = frame.views[std::size_t(view)].cameraPos;
  // Work lists that keep their memory from frame to frame (drawing runs on
  // the main thread, one view after the other).
  static std::vector<VDrawCommand> commands;
  static std::vector<SurfaceDraw> blended;
  static std::vector<SurfaceDraw> opaque;
  commands.clear();
  blended.clear();
  opaque.clear();
  // `bounded`: the box holds the run's triangles (not so for a posed mesh,
  // whose bones may reach out of the object's box).
  auto add = [&](const VisVisibilityCollector_cl::VisibleObject& v, VBaseMesh* mesh, VisSurfaceTextureSet_cl* set,
                 const VBaseMeshSubmesh& run, const VBoundingBox& box, bool bounded) {
    // The index is read before emplace_back, so it is the position of the new command.
    const auto index = static_cast<std::uint32_t>(commands.size());
    VDrawCommand& c = commands.emplace_back();
    if (bounded)
      c.bounds = box;
    // Blended draws are sorted by the distance to the object's position; opaque draws by the
    // distance to the nearest point of their box.
    if (makeSurfaceCommand(v, mesh, set, run, view, c))
      blended.push_back({(v.object->GetPosition() - camera).getLength(), index});
    else
      opaque.push_back({distanceTo(box, camera), index});
  };
  for (const VisVisibilityCollector_cl::VisibleObject& v : visible) {
    VBaseMesh* mesh = v.mesh;
    VisSurfaceTextureSet_cl* set = nullptr;
    // Only entities that are not static geometry can have a custom texture set and a posed mesh.
    if (!v.staticGeometry && v.object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
      auto* entity = static_cast<VisBaseEntity_cl*>(v.object.GetPtr());
      set = entity->GetCustomTextureSet();
      if (VisAnimConfig_cl* anim = entity->GetAnimConfig()) {
        if (VBaseMesh* posed = anim->GetMeshToDraw())
          mesh = posed;
      }
    }
    // Chunks are used only when the visibility collector listed visible chunks for the object.
    const VMeshDrawChunks* chunks = v.chunks.empty() ? nullptr : mesh->GetDrawChunks();
    if (chunks) {
      // The chunks in view, neighbours in the index list drawn together.
      const std::vector<VMeshDrawChunks::Chunk>& list = chunks->chunks();
      const hkvMat3& rotation = v.object->GetRotationMatrix();
      const hkvVec3 position = v.object->GetPosition();
      // Neighbouring chunks are merged into one run. Chunks at 0 (30 indices) and 30 (12 indices)
      // of the same submesh give one run of 42 indices from 0. A following chunk at 60 starts a
      // new run. The first chunk of a run always joins it, so `i` always moves forward.
      for (std::size_t i = 0; i < v.chunks.size();) {
        const VMeshDrawChunks::Chunk& first = list[v.chunks[i]];
        VBaseMeshSubmesh run{first.firstIndex, 0, mesh->GetSubmesh(first.submesh).surface};
        VBoundingBox box;
        for (; i < v.chunks.size(); ++i) {
          const VMeshDrawChunks::Chunk& c = list[v.chunks[i]];
          if (c.submesh != first.submesh || c.firstIndex != run.firstIndex + run.indexCount)
            break;
          run.indexCount += c.indexCount;
          box.expandToInclude(VBoundingBox(c.min, c.max));
        }
        // The merged box is in mesh space and is moved into the world by the object's rotation and
        // position. It counts as bounding only while the mesh is not a posed one.
        add(v, mesh, set, run, box.getTransformed(rotation, position), mesh == v.mesh);
      }
      continue;
    }
    VBoundingBox box;
    const bool bounded = v.object->GetWorldBoundingBox(box) && mesh == v.mesh;
    // An object with no box gets a point box at its position, so it still has a distance for
    // sorting.
    if (box.isEmpty())
      box = VBoundingBox(v.object->GetPosition(), v.object->GetPosition());
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
      VBaseMeshSubmesh run = mesh->GetSubmesh(i);
      // Runs with no indices make no command.
      if (run.indexCount > 0)
        add(v, mesh, set, run, box, bounded && !box.isEmpty());
    }
  }
  // Opaque surfaces nearest first, so that what they hide fails the depth
  // test before it is shaded; blended ones farthest first.
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const SurfaceDraw& a, const SurfaceDraw& b) { return a.distance < b.distance; });
  // Opaque commands enter the frame before any stage, participant or post-processor of this view.
  for (const SurfaceDraw& o : opaque)
    frame.commands.push_back(std::move(commands[o.command]));
  opaque.clear();
  std::stable_sort(blended.begin(), blended.end(),
                   [](const SurfaceDraw& a, const SurfaceDraw& b) { return a.distance > b.distance; });

  // The ordered stages: participants, mesh-buffer objects and the blended
  // surfaces, by render order (and sub-order), ties in this order.
  struct Stage {
    int order;
    int subOrder;
    std::function<void(VSceneDrawContext&)> draw;
  };
  static std::vector<Stage> stages;
  stages.clear();
  // The blended surfaces are pushed first, so the stable sort keeps them ahead of mesh-buffer
  // objects with the same order and sub-order.
  stages.push_back({VRenderOrder::TRANSPARENT_SURFACES, 0, [&](VSceneDrawContext& ctx) {
                      for (const SurfaceDraw& b : blended)
                        ctx.frame->commands.push_back(std::move(commands[b.command]));
                    }});
  // With sub-order sorting off, every sub-order is 0, and objects of equal order keep the order
  // GetAll gives.
  bool subOrders = VisMeshBufferObject_cl::GetSubOrderSorting();
  for (VisMeshBufferObject_cl* o : VisMeshBufferObject_cl::GetAll()) {
    // Objects that are unreferenced or disposed are skipped. The smart pointer keeps each kept
    // object alive until the stages are cleared.
    if (o->GetRefCount() <= 0 || o->IsDisposed())
      continue;
    VSmartPtr<VisMeshBufferObject_cl> keep = o;
    stages.push_back({o->GetOrder(), subOrders ? o->GetSubOrder() : 0,
                      [keep](VSceneDrawContext& ctx) { keep->draw(ctx); }});
  }
  std::stable_sort(stages.begin(), stages.end(), [](const Stage& a, const Stage& b) {
    return a.order != b.order ? a.order < b.order : a.subOrder < b.subOrder;
  });
  VSceneDrawContext ctx;
  ctx.context = context;
  ctx.view = view;
  ctx.viewInfo = &frame.views[std::size_t(view)];
  ctx.renderFilterMask = context->GetRenderFilterMask();
  ctx.frame = &frame;
  // Participants run between the stages of lower and higher order.
  std::size_t next = 0;
  // Each participant's order runs the stages below it first. A stage with the same order as a
  // participant runs after that participant.
  Vision::Renderer.drawSceneParticipants(context, view, [&](int order) {
    while (next < stages.size() && stages[next].order < order) {
      // The view pointer is taken again before each stage, so it points at the current element
      // even if the frame's views were reallocated in between.
      ctx.viewInfo = &frame.views[std::size_t(view)];
      stages[next++].draw(ctx);
    }
  });
  // Stages of higher order than every participant run after the last participant.
  while (next < stages.size()) {
    ctx.viewInfo = &frame.views[std::size_t(view)];
    stages[next++].draw(ctx);
  }
  // Post-processors run after everything else for this view.
  if (VisRendererNode_cl* node = Vision::Renderer.GetCurrentRendererNode()) {
    ctx.viewInfo = &frame.views[std::size_t(view)];
    node->applyPostProcessors(ctx);
  }
  // Let go of what the stages held.
  stages.clear();
  blended.clear();
  commands.clear();
}
