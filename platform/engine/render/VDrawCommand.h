#pragma once
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VEffectGeometry.h"
#include "engine/render/VOverlayVertex.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisFont_cl.h"
#include "engine/scene/VBaseMesh.h"

// A vertex of 3D debug geometry.
struct VDebugVertex {
  hkvVec3 pos;
  VColorRef color;
};

// One step of a frame as the renderer records it and the backend draws it.
struct VDrawCommand {
  enum class Type {
    Clear,     // fills the view's viewport with `color` (and clears depth)
    Quad,      // 2D triangles (usually the six vertices of a quad) with `texture`
    Text,      // `text` printed with `font` at `pos`
    Mesh,      // `mesh` placed by `transform`
    Lines,     // `debugVertices` in pairs
    Triangles, // `debugVertices` in threes
    Effect,    // `effect`: particles or wallmarks in the view
  };
  Type type = Type::Quad;
  // Index into the frame's views (3D commands and clears).
  int view = -1;
  VSimpleRenderState_t state;
  VColorRef color{255, 255, 255, 255};

  // 2D: screen pixels with the half-pixel correction already applied.
  VSmartPtr<VTextureObject> texture; // null: untextured
  std::string textureName;
  std::vector<VOverlayVertex> vertices;
  bool clipped = false;
  VRectanglef clip;

  // Text.
  VSmartPtr<VisFont_cl> font;
  std::string fontName;
  std::string text;
  hkvVec2 pos;
  float scale = 1.0f;

  // 3D.
  VSmartPtr<VBaseMesh> mesh;
  std::string meshName;
  float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major
  std::vector<VDebugVertex> debugVertices;

  // Effects.
  VEffectGeometry effect;

  // Screen rectangle covered by a quad's vertices.
  VRectanglef getQuadBounds() const;
};
