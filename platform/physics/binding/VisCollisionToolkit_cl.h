#pragma once
#include "engine/math/hkvVec3.h"

class VisBaseEntity_cl;
class VisEntityCollection_cl;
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

  // The same against the entities of the collection only (those with trace
  // accuracy TRACE_OFF are passed over): TRUE when the line misses all of
  // them, FALSE with the nearest hit in `firstHit` otherwise.
  bool TraceLineEntities(const hkvVec3& start, const hkvVec3& end, const VisEntityCollection_cl& entities,
                         VisTraceLineInfo_t* firstHit = nullptr) const;

private:
  // The line against one entity: the hit fraction along it and the normal.
  static bool traceEntity(const hkvVec3& start, const hkvVec3& end, const VisBaseEntity_cl& entity,
                          float& fraction, hkvVec3& normal);
};

namespace Vision {
extern VisCollisionToolkit_cl CollisionToolkit;
}
