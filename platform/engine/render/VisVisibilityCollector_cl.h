#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/IVisVisibilityCollector_cl.h"

class VBaseMesh;
class VisObject3D_cl;
struct VRenderView;

// The engine's visibility collector: the static meshes and entity models of
// the world that lie at least partly inside a context's view (entities only
// when their visibility bitmask shares a bit with the context's filter mask
// and, where the renderer asks for it, they are not too small to matter;
// of a large static mesh the chunks that do).
class VisVisibilityCollector_cl : public IVisVisibilityCollector_cl {
public:
  struct VisibleObject {
    VSmartPtr<VisObject3D_cl> object;
    VSmartPtr<VBaseMesh> mesh;
    bool staticGeometry = false;
    // A static mesh cut into chunks: the chunks the view may see, in the
    // order of the mesh's chunk list (VMeshDrawChunks); empty otherwise.
    std::vector<std::uint32_t> chunks;
  };

  void PerformVisibilityDetermination(VisRenderContext_cl* context) override;
  void PostRender() override;

  bool hasResults() const { return m_determined; }
  const std::vector<VisibleObject>& getVisibleObjects() const { return m_visible; }
  // Frames whose rendering ended since the collector was made.
  int getFinishedFrameCount() const { return m_finishedFrames; }

  // The visible objects of the world for a context, in the world's order
  // (static meshes first, then entities by slot).
  static void collect(const VisRenderContext_cl* context, std::vector<VisibleObject>& out);
  // Whether a world box may be seen in the view; empty boxes always may.
  static bool mayBeVisible(const VRenderView& view, const hkvVec3& boxMin, const hkvVec3& boxMax);
  // How many pixels across the sphere around a world box covers at most in
  // a picture `pictureHeight` pixels high, by the view's projection;
  // infinite for a box the camera is inside of or behind, and for an empty
  // one.
  static float projectedPixels(const VRenderView& view, float pictureHeight, const hkvVec3& boxMin,
                               const hkvVec3& boxMax);

private:
  std::vector<VisibleObject> m_visible;
  bool m_determined = false;
  int m_finishedFrames = 0;
};
