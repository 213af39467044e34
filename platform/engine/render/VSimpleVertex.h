#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"

// The engine's simple vertex format, 24 bytes: position (three floats),
// colour (four bytes: red, green, blue, alpha) and texture coordinate (two
// floats). Mesh buffers, particles, wallmarks and text meshes use it.
struct VSimpleVertex {
  hkvVec3 pos;
  VColorRef color{255, 255, 255, 255};
  hkvVec2 uv;

  void set(const hkvVec3& p, VColorRef c, const hkvVec2& t) {
    pos = p;
    color = c;
    uv = t;
  }
};
static_assert(sizeof(VSimpleVertex) == 24, "the simple vertex format is 24 bytes");
