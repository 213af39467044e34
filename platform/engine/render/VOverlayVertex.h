#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"

// A vertex of 2D overlay geometry: screen position in pixels (origin top
// left), texture coordinate and colour.
struct VOverlayVertex {
  hkvVec2 screenPos;
  hkvVec2 texCoord;
  VColorRef color;

  void Set(float x, float y, float u, float v, VColorRef c) {
    screenPos.set(x, y);
    texCoord.set(u, v);
    color = c;
  }
};
