#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"

class VSimpleRenderState_t;

// What the game object asks of the renderer. The renderer installs its hook
// with VisGame_cl::SetRenderHook; without one the game's drawing and
// projection calls do nothing (Project2D answers false).
class IVisGameRenderHook {
public:
  virtual ~IVisGameRenderHook() = default;
  // Screen position in pixels of a world position, seen by the main camera;
  // false when it cannot be projected (behind the camera).
  virtual bool Project2D(const hkvVec3& worldPosition, float& x, float& y) = 0;
  // A line for the current frame; `state` may be null (opaque).
  virtual void DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef color,
                              const VSimpleRenderState_t* state, float width) = 0;
  // Per-frame update of the light sources.
  virtual void HandleAllLightSources(float dt) = 0;
  // Brings the renderer's view of the scene up to date before rendering.
  virtual void HandleNodeTransitions() = 0;
};
