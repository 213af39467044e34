#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VSimpleRenderState_t.h"

// Shapes of debug geometry: outlines, filled surfaces or both.
enum VisRenderShapeMode : int {
  RENDERSHAPEMODE_LINES = 1,
  RENDERSHAPEMODE_SOLID = 2,
  RENDERSHAPEMODE_LINES_AND_SOLID = 3,
};

// Draws 3D debug geometry in world space. Everything drawn through it shows
// in the next rendered frame of the main render context and is gone after it.
class IVRenderInterface {
public:
  virtual ~IVRenderInterface() = default;

  virtual void DrawLine(const hkvVec3& from, const hkvVec3& to, VColorRef color,
                        const VSimpleRenderState_t& state) = 0;
  // A sphere around `center`, `subdivisions` segments around and from pole to
  // pole (at least 3 and at most 64).
  virtual void RenderSphere(const hkvVec3& center, float radius, VColorRef color,
                            const VSimpleRenderState_t& state, int mode, int subdivisions) = 0;
  // A cone with its tip at `tip`, opening along `direction` by `angleDeg` from
  // its axis, `length` long, with `subdivisions` segments around.
  virtual void RenderCone(const hkvVec3& tip, const hkvVec3& direction, float angleDeg, float length,
                          VColorRef color, const VSimpleRenderState_t& state, int mode, int subdivisions) = 0;
};
