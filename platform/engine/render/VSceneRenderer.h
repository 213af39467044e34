#pragma once
#include <vector>

#include "engine/render/VisVisibilityCollector_cl.h"

class VisRenderContext_cl;
class VDrawList;

// Draws the 3D scene of one render context into the frame being recorded:
// the visible models surface by surface (textures, colours, techniques and
// their per-object constants, entities' custom texture sets and animated
// poses; of a large static mesh the runs of chunks in view), the opaque
// ones nearest first, then, in render order, the scene-draw participants,
// the mesh-buffer objects and the alpha-blended surfaces (farthest first),
// and finally the post-processors of the renderer node being rendered.
class VSceneRenderer {
public:
  static void drawScene(VisRenderContext_cl* context, int view,
                        const std::vector<VisVisibilityCollector_cl::VisibleObject>& visible);
  // The point lights that reach a view, nearest to the camera first, at
  // most VisLightSource_cl::MAX_LIGHTS_PER_VIEW.
  static void collectLights(VRenderView& view);
};
