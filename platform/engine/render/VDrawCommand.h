#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VDrawName.h"
#include "engine/render/VOverlayVertex.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VShaderConstantBuffer.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VSimpleVertex.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisFont_cl.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/world/VBoundingBox.h"

// A vertex of 3D debug geometry.
struct VDebugVertex {
  hkvVec3 pos;
  VColorRef color;
};

// One step of a frame as the renderer records it and the backend draws it.
struct VDrawCommand {
  enum class Type {
    Clear,       // fills the view's viewport with `color` (and clears depth)
    Quad,        // 2D triangles (usually the six vertices of a quad) with `texture`
    Text,        // `text` printed with `font` at `pos`
    Mesh,        // `mesh` placed by `transform`
    Lines,       // `debugVertices` in pairs
    Triangles,   // `debugVertices` in threes
    Geometry,    // world-space triangles of `geometry` (simple vertices) with `texture`
    PostProcess, // `postEffect` with `constants` applied to the view's picture so far
  };
  // Every member has its starting value below; the constructor is written
  // out so that a new command (emplace_back()) is not first filled with
  // zeros as a whole.
  VDrawCommand() {}

  Type type = Type::Quad;
  // Index into the frame's views (3D commands and clears).
  int view = -1;
  VSimpleRenderState_t state;
  VColorRef color{255, 255, 255, 255};

  // 2D: screen pixels with the half-pixel correction already applied.
  VSmartPtr<VTextureObject> texture; // null: untextured
  VDrawName textureName;
  std::vector<VOverlayVertex> vertices;
  bool clipped = false;
  VRectanglef clip;

  // Text.
  VSmartPtr<VisFont_cl> font;
  VDrawName fontName;
  std::string text;
  hkvVec2 pos;
  float scale = 1.0f;

  // 3D.
  VSmartPtr<VBaseMesh> mesh;
  VDrawName meshName;
  float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major
  // Mesh: the run of triangles drawn (`indexCount` indices from
  // `firstIndex`; -1: all) and the surface it belongs to; `texture` is its
  // diffuse texture and `color` its colour.
  int firstIndex = 0;
  int indexCount = -1;
  VDrawName surfaceName;
  // Mesh: the world box around the run's triangles where it is known
  // (empty: not known); point lights that do not reach it are left out of
  // its shading.
  VBoundingBox bounds;
  // Mesh and geometry: the technique's effect ("" without one), whether it
  // is lit, and the shader constants of this draw (AlphaThreshold,
  // FlashColor, FlashStrength, GlobalAmbientMultiplier, MaterialParams and
  // whatever else the effect declares).
  VDrawName techniqueName;
  bool lit = true;
  VShaderConstantBuffer constants;
  std::vector<VDebugVertex> debugVertices;

  // Geometry: triangles of simple vertices placed by `transform` (identity:
  // world space), three per triangle, or indexed by `geometryIndices` when
  // that is not empty. Coloured by vertex colour x `texture` (white without
  // one), unlit, blended by `state` (transparency; DOUBLESIDED,
  // NODEPTHWRITE, ALWAYSVISIBLE and FILTERING flags). `depthBias` pulls the
  // triangles towards the camera in the depth test (decals on surfaces).
  // `label` names what drew it (an effect file, an object key) and
  // `itemCount` how many things it holds (live particles, characters), for
  // the frame record.
  std::vector<VSimpleVertex> geometry;
  std::vector<std::uint32_t> geometryIndices;
  float depthBias = 0.0f;
  VDrawName label;
  int itemCount = 0;

  // PostProcess: the post-processor's class name; its settings are in
  // `constants`.
  std::string postEffect;

  // Screen rectangle covered by a quad's vertices.
  VRectanglef getQuadBounds() const;
};
