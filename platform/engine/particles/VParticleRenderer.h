#pragma once
#include <vector>

#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VDrawCommand.h"

class VisParticleEffect_cl;
class VDrawList;

// Draws the particle effects a view can see, far to near, each in one batch
// of geometry commands labelled with its effect file: one command per
// texture and blending of its emitters, those that blend by alpha first
// with their particles sorted far to near, then the additive ones. Every
// particle is a quad facing the camera (or stretched along its motion on the
// screen); a command's item count is the number of particles it draws.
class VParticleRenderer : public IVisSceneDrawParticipant {
public:
  void drawScene(VSceneDrawContext& context) override;

  // Appends the geometry commands of one effect as seen from the view to the
  // frame (view index `viewIndex`); nothing when it has no particles to show.
  // The vertices go into buffers the frame keeps from frame to frame.
  static void buildGeometry(const VisParticleEffect_cl& effect, const VRenderView& view, int viewIndex,
                            VDrawList& frame);
  // Particles a recorded frame draws for an effect file (names compared as
  // file names, so slashes and case do not matter); of every effect for null.
  static int countDrawnParticles(const VDrawList& frame, const char* effectFile = nullptr);
};
