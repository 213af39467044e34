#pragma once
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VTextureObject.h"

// A vertex of effect geometry (particles, wallmarks): world position,
// texture coordinate and colour.
struct VEffectVertex {
  hkvVec3 pos;
  float u = 0.0f, v = 0.0f;
  VColorRef color;
};

// What one effect draws in a view: triangles (three vertices each) in
// batches of one texture and blending, drawn in order, depth-tested against
// the scene without writing depth. The renderer records one per particle
// effect (all its emitters) and one per wallmark texture.
struct VEffectGeometry {
  enum class Blend { Alpha, Additive };
  struct Batch {
    VSmartPtr<VTextureObject> texture; // null: plain white
    Blend blend = Blend::Alpha;
    int firstVertex = 0;
    int vertexCount = 0;
  };

  std::string name;         // the effect file, or the wallmark texture
  int particleCount = 0;    // particles drawn (0 for wallmarks)
  float depthOffset = 0.0f; // metres the geometry is pulled towards the camera
  std::vector<VEffectVertex> vertices;
  std::vector<Batch> batches;
};
