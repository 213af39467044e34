/*
 * Answers the engine's line traces by combining a physics ray cast against static level geometry
 * with direct tests against entities. TraceLine first asks the physics module for the nearest
 * static hit and seeds a NearestHit with it, then offers every traceable game entity;
 * TraceLineEntities offers only a given collection. traceEntity picks a triangle test or a box
 * slab test for each entity by its trace accuracy. NearestHit keeps the smallest fraction along
 * the line and finally writes distance, point, normal and object into the caller's firstHit,
 * answering true for a free line.
 */
#include "physics/binding/VisCollisionToolkit_cl.h"

#include <cmath>
#include <limits>

#include "engine/Vision.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisEntityCollection_cl.h"
#include "engine/world/VisGame_cl.h"
#include "physics/binding/VisPhysicsRaycastBase_cl.h"
#include "physics/binding/VisTraceLineInfo_t.h"
#include "physics/binding/vHavokPhysicsModule.h"

namespace Vision {
// The single toolkit instance that the header declares extern.
VisCollisionToolkit_cl CollisionToolkit;
}

namespace {

// Keeps the nearest hit on static level geometry.
class StaticGeometryRay : public VisPhysicsRaycastBase_cl {
public:
  // The module reports hits in order along the ray, so the first static hit is the nearest one.
  // Returning true for other bodies lets the ray pass through them, and returning false ends the
  // cast.
  bool onHit(const VisPhysicsHit_cl& hit) override {
    if (!hit.isStaticGeometry)
      return true;
    found = true;
    nearest = hit;
    return false;
  }
  bool found = false;
  VisPhysicsHit_cl nearest;
};

// Ray against a box (slab test): the entry fraction in [0, 1] and the face
// normal, false when the segment misses.
bool rayBox(const hkvVec3& from, const hkvVec3& to, const VBoundingBox& box, float& fraction,
            hkvVec3& normal) {
  // enter and leave start at the segment's ends, so hits before the start or beyond the end fail.
  // For example, from (0,0,0) to (10,0,0) against x in [2,4] gives t0 0.2 and t1 0.4, so enter is
  // 0.2 and the normal is (-1,0,0).
  const hkvVec3 d = to - from;
  float enter = 0.0f, leave = 1.0f;
  int axis = -1;
  float side = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float lo = box.m_vMin[i], hi = box.m_vMax[i];
    // A line parallel to this axis's slab either lies inside it for its whole length or misses the
    // box.
    if (std::fabs(d[i]) < 1e-12f) {
      if (from[i] < lo || from[i] > hi)
        return false;
      continue;
    }
    float t0 = (lo - from[i]) / d[i], t1 = (hi - from[i]) / d[i];
    // An unswapped pair means the line runs toward +axis and enters through the min face, so the
    // normal is -1 on that axis; a swapped pair enters through the max face.
    float s = -1.0f;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    if (enter > leave)
      return false;
  }
  // A start inside the box leaves enter at 0 and axis at -1, giving fraction 0 and a zero normal.
  fraction = enter;
  normal = hkvVec3();
  if (axis >= 0)
    normal[axis] = side;
  return true;
}

// Ray against the triangles of an entity's mesh (in the entity's space):
// the nearest fraction and that triangle's normal (world space).
bool rayMesh(const hkvVec3& from, const hkvVec3& to, const VisBaseEntity_cl& entity, float& fraction,
             hkvVec3& normal) {
  const VBaseMesh* mesh = entity.GetMesh();
  if (!mesh)
    return false;
  const hkvMat3& rotation = entity.GetRotationMatrix();
  // The transpose undoes a pure rotation; only the entity's position and rotation move the ray
  // into mesh space.
  const hkvMat3 inverse = rotation.getTransposed();
  const hkvVec3 o = inverse * (from - entity.GetPosition());
  // The direction is rotated but not translated, and it keeps the full segment length, so the
  // fractions found are fractions of the line.
  const hkvVec3 d = inverse * (to - from);
  const auto& p = mesh->GetPositions();
  const auto& idx = mesh->GetIndices();
  bool hit = false;
  // Indices are read as triples, and a trailing incomplete triple is ignored.
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const hkvVec3& a = p[idx[t]];
    const hkvVec3 e1 = p[idx[t + 1]] - a, e2 = p[idx[t + 2]] - a;
    const hkvVec3 q = d.cross(e2);
    const float det = e1.dot(q);
    // A determinant near zero means the line is parallel to the triangle's plane.
    if (std::fabs(det) < 1e-12f)
      continue;
    const float inv = 1.0f / det;
    const hkvVec3 s = o - a;
    const float u = s.dot(q) * inv;
    if (u < 0.0f || u > 1.0f)
      continue;
    const hkvVec3 r = s.cross(e1);
    const float v = d.dot(r) * inv;
    if (v < 0.0f || u + v > 1.0f)
      continue;
    const float f = e2.dot(r) * inv;
    // Hits behind the start, past the end, or no nearer than the best so far are skipped.
    if (f < 0.0f || f > 1.0f || (hit && f >= fraction))
      continue;
    hit = true;
    fraction = f;
    // The face normal is found in mesh space and rotated to world space, then flipped when needed
    // so that it faces the line's start.
    normal = (rotation * e1.cross(e2)).getNormalized();
    if (normal.dot(to - from) > 0.0f)
      normal = -normal;
  }
  return hit;
}

// The nearest hit along a line of one trace. `firstHit` starts cleared.
class NearestHit {
public:
  // Clearing firstHit up front means a free line or an ignored line leaves detected false.
  NearestHit(const hkvVec3& start, const hkvVec3& end, VisTraceLineInfo_t* firstHit)
      : m_start(start), m_end(end), m_firstHit(firstHit) {
    if (firstHit)
      *firstHit = VisTraceLineInfo_t();
  }

  // False, with a warning naming the trace, for a line with an end that is
  // not finite: such a line hits nothing.
  bool lineIsFinite(const char* trace) const {
    if (m_start.isFinite() && m_end.isFinite())
      return true;
    Vision::Error.Warning("%s: a line with an end that is not finite is ignored", trace);
    return false;
  }

  // The entity `e`, hit at `fraction` of the line, when nearer than the
  // nearest so far.
  void offerEntity(VisBaseEntity_cl* e, float fraction, const hkvVec3& normal) {
    // The strict comparison keeps the earlier of two equal hits and rejects a NaN fraction.
    if (!(fraction < best))
      return;
    best = fraction;
    hit.touchPoint = hkvVec3::lerp(m_start, m_end, fraction);
    hit.normal = normal;
    hit.hitObject = e;
  }

  // Gives the nearest hit to `firstHit`; true when there was none (the line
  // is free), as the traces answer.
  bool report() {
    // best stays infinite only when neither a static hit nor an entity was taken.
    if (!std::isfinite(best))
      return true;
    hit.detected = true;
    // The fraction times the line's length gives the distance in engine units.
    hit.distance = best * (m_end - m_start).getLength();
    if (m_firstHit)
      *m_firstHit = hit;
    return false;
  }

  float best = std::numeric_limits<float>::infinity();
  VisTraceLineInfo_t hit;

private:
  // These are references to the caller's vectors, so a NearestHit must not outlive the start and
  // end it was built from.
  const hkvVec3& m_start;
  const hkvVec3& m_end;
  VisTraceLineInfo_t* m_firstHit;
};

} // namespace

bool VisCollisionToolkit_cl::TraceLine(const hkvVec3& start, const hkvVec3& end,
                                       unsigned int collisionBehaviour, VisTraceLineInfo_t* firstHit) const {
  NearestHit nearest(start, end, firstHit);
  if (!nearest.lineIsFinite("TraceLine"))
    return true;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  // Without a physics module, static geometry is skipped and only entities are traced.
  if ((collisionBehaviour & TRACE_STATIC_GEOMETRY) && module) {
    StaticGeometryRay ray;
    ray.vRayStart = start;
    ray.vRayEnd = end;
    // The static geometry's layer: the ray sees what that layer collides with.
    ray.iCollisionBitmask = vHavokPhysicsModule::StaticGeometryLayer;
    module->PerformRaycast(&ray);
    if (ray.found) {
      // The static hit becomes the best so far, so an entity must be strictly nearer to replace
      // it.
      nearest.best = ray.nearest.fHitFraction;
      nearest.hit.touchPoint = ray.nearest.vImpactPoint;
      nearest.hit.normal = ray.nearest.vImpactNormal;
      nearest.hit.hitObject = ray.nearest.pHitObject;
    }
  }
  if (collisionBehaviour & TRACE_ENTITIES) {
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      float fraction = 0.0f;
      hkvVec3 normal;
      if (e && traceEntity(start, end, *e, fraction, normal))
        nearest.offerEntity(e, fraction, normal);
    }
  }
  return nearest.report();
}

bool VisCollisionToolkit_cl::traceEntity(const hkvVec3& start, const hkvVec3& end, const VisBaseEntity_cl& e,
                                         float& fraction, hkvVec3& normal) {
  // Entities that are switched off for tracing or are being removed never count as hits.
  if (e.GetTraceAccuracy() == VisBaseEntity_cl::TRACE_OFF ||
      e.IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return false;
  VBoundingBox box;
  // Polygon accuracy uses the triangles only when there is a mesh; otherwise the world box is
  // used, and an entity with no box is a miss.
  return e.GetTraceAccuracy() == VisBaseEntity_cl::TRACE_POLYGONS && e.GetMesh()
             ? rayMesh(start, end, e, fraction, normal)
             : e.GetWorldBoundingBox(box) && rayBox(start, end, box, fraction, normal);
}

bool VisCollisionToolkit_cl::TraceLineEntities(const hkvVec3& start, const hkvVec3& end,
                                               const VisEntityCollection_cl& entities,
                                               VisTraceLineInfo_t* firstHit) const {
  NearestHit nearest(start, end, firstHit);
  if (!nearest.lineIsFinite("TraceLineEntities"))
    return true;
  for (int i = 0; i < entities.GetNumEntries(); ++i) {
    VisBaseEntity_cl* e = entities.GetEntry(i);
    float fraction = 0.0f;
    hkvVec3 normal;
    if (e && traceEntity(start, end, *e, fraction, normal))
      nearest.offerEntity(e, fraction, normal);
  }
  return nearest.report();
}
