#pragma once
#include "engine/math/hkvVec3.h"

class VisRenderContext_cl;
class VDrawList;
struct VDrawCommand;
struct VRenderView;

// What a scene-draw participant is given for one view of a frame.
struct VSceneDrawContext {
  // The context being drawn and the index of its view in the frame (the
  // `view` of every 3D command).
  VisRenderContext_cl* context = nullptr;
  int view = -1;
  // Camera and projection of the view (VRenderView: position, right, up and
  // forward axes, clip planes, view-projection matrix).
  const VRenderView* viewInfo = nullptr;
  // Objects are drawn when their visibility bitmask shares a bit with this.
  unsigned renderFilterMask = 0xFFFFFFFFu;
  // The frame being recorded.
  VDrawList* frame = nullptr;

  // Appends a world-space geometry command for this view and returns it to
  // be filled in (vertices, texture, state, label; see VDrawCommand).
  VDrawCommand& addGeometry();
};

// Another part of the engine that draws into the 3D scene (particle effects,
// wallmarks, mesh-buffer objects). Participants are registered with the
// renderer (VisRenderer_cl::AddSceneDrawParticipant) with a render order;
// every context that draws the world calls them once per frame, after the
// opaque world and in ascending order (VRenderOrder), before post-processing
// and the user interface. What they add are ordinary draw commands: the
// OpenGL backend draws them and the headless recorder keeps them, so tests
// read them back from the frame record.
class IVisSceneDrawParticipant {
public:
  virtual ~IVisSceneDrawParticipant() = default;
  virtual void drawScene(VSceneDrawContext& context) = 0;
};

// Render orders of the scene's drawing stages; participants and mesh-buffer
// objects sort among them (lower first, equal orders in registration order).
namespace VRenderOrder {
constexpr int OPAQUE_GEOMETRY = 0;        // entity models and static meshes (always first)
constexpr int SKY = 64;                   // the sky, behind everything the opaque world left empty
constexpr int DECALS = 128;               // wallmarks on the opaque world
constexpr int MESH_BUFFERS = 256;         // mesh-buffer objects by default
constexpr int TRANSPARENT_SURFACES = 512; // alpha-blended model surfaces
constexpr int PARTICLES = 1024;           // particle effects
} // namespace VRenderOrder
