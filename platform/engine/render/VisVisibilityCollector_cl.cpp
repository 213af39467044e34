/*
 * Finds what a render context can see. `collect` walks the world's static mesh instances and then
 * its entities. Each object's world box is tested against the view's six clip planes and, for
 * entities, against the renderer's small-object threshold. Tested and culled counts go into the
 * pending frame's stats. `PerformVisibilityDetermination` fills `m_visible` and marks results
 * ready; `PostRender` empties them and counts the finished frame, so results exist only between
 * those two calls.
 */
#include "engine/render/VisVisibilityCollector_cl.h"

#include <cmath>
#include <limits>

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
  // With a null context the list stays empty but still counts as determined.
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
  // A box with min above max on any axis is treated as unknown and kept.
  if (boxMin.x > boxMax.x || boxMin.y > boxMax.y || boxMin.z > boxMax.z)
    return true;
  const float* m = view.viewProjection;
  // Corner i takes max or min per axis from bits 0, 1 and 2 of i (i = 5: max x, min y, max z). Row
  // r of the matrix is read from m[r], m[4+r], m[8+r], m[12+r].
  float clip[8][4];
  for (int i = 0; i < 8; ++i) {
    hkvVec3 p((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z);
    for (int r = 0; r < 4; ++r)
      clip[i][r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
  }
  // Outside when every corner lies beyond one of the six clip planes.
  for (int axis = 0; axis < 3; ++axis) {
    // A corner lies beyond plane (axis, sign) when sign times its clip coordinate exceeds w. A box
    // straddling different planes is kept, so the test only errs towards drawing.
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

float VisVisibilityCollector_cl::projectedPixels(const VRenderView& view, float pictureHeight,
                                                 const hkvVec3& boxMin, const hkvVec3& boxMax) {
  constexpr float kAll = std::numeric_limits<float>::infinity();
  if (boxMin.x > boxMax.x || boxMin.y > boxMax.y || boxMin.z > boxMax.z)
    return kAll;
  const hkvVec3 centre = (boxMin + boxMax) * 0.5f;
  const float radius = (boxMax - boxMin).getLength() * 0.5f;
  // The clip w of the centre is its distance along the view (1 in an
  // orthographic view); the length of the projection's row for y is the
  // scale from world units at distance 1 to half the picture's height.
  const float* m = view.viewProjection;
  const float w = m[3] * centre.x + m[7] * centre.y + m[11] * centre.z + m[15];
  const bool perspective = m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f;
  // A centre nearer than the radius, or behind the camera, may put the camera inside the sphere,
  // so the object is never culled as small.
  if (perspective && w <= radius)
    return kAll;
  const float scale = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
  // Diameter times scale over w is the size in half-picture units; e.g. radius 1.73, scale 1, w
  // 400, height 720 gives 2 * 1.73 / 400 * 360 ≈ 3.1 pixels.
  return 2.0f * radius * scale / w * 0.5f * pictureHeight;
}

void VisVisibilityCollector_cl::collect(const VisRenderContext_cl* context, std::vector<VisibleObject>& out) {
  VRenderView view = context->makeView();
  VisGame_cl& game = Vision::Game;
  VRenderStats& stats = Vision::Renderer.getPendingFrame().stats;
  auto visible = [&](const VisObject3D_cl* object) {
    ++stats.objectsTested;
    VBoundingBox box;
    // An object without a world box is always kept.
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
        // Chunk bounds are in mesh space; the instance's rotation and position move them into the
        // world.
        const VBoundingBox box = VBoundingBox(list[c].min, list[c].max).getTransformed(rotation, position);
        ++stats.chunksTested;
        if (mayBeVisible(view, box.m_vMin, box.m_vMax))
          v.chunks.push_back(std::uint32_t(c));
        else
          ++stats.chunksCulled;
      }
      // A chunked mesh with no chunk in view is dropped altogether.
      if (v.chunks.empty())
        continue;
    }
    out.push_back(std::move(v));
  }
  // Small entities by the size of the picture the scene is drawn into.
  const float smallest = Vision::Renderer.GetSmallObjectCulling();
  // The scene resolution scale shrinks the picture, so a reduced scene culls more entities; a
  // threshold of zero or less disables the check.
  const float pictureHeight = float(view.height) * Vision::Renderer.GetSceneResolutionScale();
  auto large = [&](const VisObject3D_cl* object) {
    VBoundingBox box;
    if (smallest <= 0.0f || !object->GetWorldBoundingBox(box) ||
        projectedPixels(view, pictureHeight, box.m_vMin, box.m_vMax) >= smallest)
      return true;
    ++stats.objectsCulled;
    return false;
  };
  for (int i = 0; i < game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = game.GetEntity(i);
    // Short-circuiting means an entity is culled at most once: frustum first, then size.
    if (!entity || entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
        !entity->GetMesh() || entity->GetMesh()->GetTriangleCount() == 0 ||
        (entity->GetVisibleBitmask() & context->GetRenderFilterMask()) == 0 || !visible(entity) ||
        !large(entity))
      continue;
    out.push_back({entity, entity->GetMesh(), false, {}});
  }
}
