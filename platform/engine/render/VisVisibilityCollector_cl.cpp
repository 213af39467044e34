#include "engine/render/VisVisibilityCollector_cl.h"

#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshDrawChunks.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

void VisVisibilityCollector_cl::PerformVisibilityDetermination(VisRenderContext_cl* context) {
  m_visible.clear();
  if (context)
    collect(context, m_visible);
  m_determined = true;
}

void VisVisibilityCollector_cl::PostRender() {
  m_visible.clear();
  m_determined = false;
  ++m_finishedFrames;
}

bool VisVisibilityCollector_cl::mayBeVisible(const VRenderView& view, const hkvVec3& boxMin,
                                             const hkvVec3& boxMax) {
  if (boxMin.x > boxMax.x || boxMin.y > boxMax.y || boxMin.z > boxMax.z)
    return true;
  const float* m = view.viewProjection;
  float clip[8][4];
  for (int i = 0; i < 8; ++i) {
    hkvVec3 p((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z);
    for (int r = 0; r < 4; ++r)
      clip[i][r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
  }
  // Outside when every corner lies beyond one of the six clip planes.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      bool allOutside = true;
      for (int i = 0; i < 8 && allOutside; ++i)
        allOutside = sign * clip[i][axis] > clip[i][3];
      if (allOutside)
        return false;
    }
  }
  return true;
}

void VisVisibilityCollector_cl::collect(const VisRenderContext_cl* context, std::vector<VisibleObject>& out) {
  VRenderView view = context->makeView();
  VisGame_cl& game = Vision::Game;
  VRenderStats& stats = Vision::Renderer.getPendingFrame().stats;
  auto visible = [&](const VisObject3D_cl* object) {
    ++stats.objectsTested;
    VBoundingBox box;
    if (!object->GetWorldBoundingBox(box) || mayBeVisible(view, box.m_vMin, box.m_vMax))
      return true;
    ++stats.objectsCulled;
    return false;
  };
  for (int i = 0; i < game.GetStaticMeshInstanceCount(); ++i) {
    VisStaticMeshInstance_cl* instance = game.GetStaticMeshInstance(i);
    if (!instance || !instance->GetMesh() || instance->GetMesh()->GetTriangleCount() == 0 || !visible(instance))
      continue;
    VisibleObject v{instance, instance->GetMesh(), true, {}};
    if (const VMeshDrawChunks* chunks = v.mesh->GetDrawChunks()) {
      const hkvMat3& rotation = instance->GetRotationMatrix();
      const hkvVec3 position = instance->GetPosition();
      const std::vector<VMeshDrawChunks::Chunk>& list = chunks->chunks();
      for (std::size_t c = 0; c < list.size(); ++c) {
        const VBoundingBox box = VBoundingBox(list[c].min, list[c].max).getTransformed(rotation, position);
        ++stats.chunksTested;
        if (mayBeVisible(view, box.m_vMin, box.m_vMax))
          v.chunks.push_back(std::uint32_t(c));
        else
          ++stats.chunksCulled;
      }
      if (v.chunks.empty())
        continue;
    }
    out.push_back(std::move(v));
  }
  for (int i = 0; i < game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = game.GetEntity(i);
    if (!entity || entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
        !entity->GetMesh() || entity->GetMesh()->GetTriangleCount() == 0 ||
        (entity->GetVisibleBitmask() & context->GetRenderFilterMask()) == 0 || !visible(entity))
      continue;
    out.push_back({entity, entity->GetMesh(), false, {}});
  }
}
