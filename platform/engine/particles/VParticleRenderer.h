#pragma once
#include "engine/render/VEffectGeometry.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VSceneDrawPasses.h"

class VisParticleEffect_cl;

// Records the particle effects a view can see: one effect command per
// effect (all its emitters), the effects far to near, each particle a quad
// facing the camera (or stretched along its motion on the screen). Within an
// effect, particles that blend by alpha come first, sorted far to near, then
// the additive ones.
class VParticleRenderer : public IVSceneDrawPass {
public:
  static constexpr int DRAW_ORDER = 200;

  void recordSceneDraw(const VisRenderContext_cl& context, VDrawList& frame, int view) override;

  // Builds the geometry of one effect as seen from the view; false when it
  // has no particles.
  static bool buildGeometry(const VisParticleEffect_cl& effect, const VRenderView& view,
                            VEffectGeometry& out);
};
