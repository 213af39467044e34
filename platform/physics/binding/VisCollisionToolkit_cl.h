#pragma once
#include "engine/math/hkvVec3.h"

struct VisTraceLineInfo_t;

// The engine's line traces. A trace sees the engine's own geometry: the
// static level geometry (static meshes in the physics world) and entities
// whose trace accuracy is not TRACE_OFF (TRACE_BOX: their world bounding box;
// TRACE_POLYGONS: their mesh's triangles, or the box without a mesh). Physics
// bodies of rigid-body components are not traced.
class VisCollisionToolkit_cl {
public:
  // Collision behaviour bits: what a trace sees.
  static constexpr unsigned int TRACE_STATIC_GEOMETRY = 1u;
  static constexpr unsigned int TRACE_ENTITIES = 2u;
  static constexpr unsigned int TRACE_ALL = 0xffffffffu;

  // TRUE when nothing of what `collisionBehaviour` selects lies on the line
  // from start to end (the line is free), FALSE when something blocks it;
  // the first hit goes into `firstHit` (detected false when free).
  bool TraceLine(const hkvVec3& start, const hkvVec3& end, unsigned int collisionBehaviour = TRACE_ALL,
                 VisTraceLineInfo_t* firstHit = nullptr) const;
};

namespace Vision {
extern VisCollisionToolkit_cl CollisionToolkit;
}
