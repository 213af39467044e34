#pragma once
#include "engine/world/IVisGameRenderHook.h"

// What the renderer does for the game object (Vision::Game): projection with
// the main render context, debug lines for the frame. Installed while the
// renderer runs.
class VRenderGameHook : public IVisGameRenderHook {
public:
  bool Project2D(const hkvVec3& worldPosition, float& x, float& y) override;
  // Lines are one pixel wide whatever `width` says (core OpenGL draws no
  // wider lines).
  void DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef color,
                      const VSimpleRenderState_t* state, float width) override;
  // The world is lit by the renderer's one directional light; there are no
  // light source objects to update.
  void HandleAllLightSources(float dt) override;
  // Objects, and cameras attached to them, are up to date as soon as they
  // move; nothing is left to do before rendering.
  void HandleNodeTransitions() override;
};
