/*
 * Gathers debug lines and triangles into pending draw commands. Every shape is broken into addLine
 * and addTriangle calls, which go through commandFor so that consecutive primitives of the same
 * type and state share one command. emit later stamps the view on them and moves them into the
 * frame, leaving the pending list empty.
 */
#include "engine/render/VDebugRenderInterface.h"

#include <algorithm>
#include <cmath>

#include "engine/math/hkvMat3.h"

namespace {
bool finite(const hkvVec3& v) {
  return v.isFinite();
}
int clampSubdivisions(int n) {
  // Keeps tessellation between 3 and 64 steps, so 2 becomes 3 and 100 becomes 64.
  return std::clamp(n, 3, 64);
}
} // namespace

VDrawCommand& VDebugRenderInterface::commandFor(VDrawCommand::Type type, const VSimpleRenderState_t& state) {
  // A change of type or state starts a new command, so alternating lines and triangles makes one
  // command per switch.
  if (m_pending.empty() || m_pending.back().type != type || !(m_pending.back().state == state)) {
    VDrawCommand c;
    c.type = type;
    c.state = state;
    m_pending.push_back(std::move(c));
  }
  return m_pending.back();
}

void VDebugRenderInterface::addLine(const hkvVec3& a, const hkvVec3& b, VColorRef color,
                                    const VSimpleRenderState_t& state) {
  std::vector<VDebugVertex>& v = commandFor(VDrawCommand::Type::Lines, state).debugVertices;
  v.push_back({a, color});
  v.push_back({b, color});
}

void VDebugRenderInterface::addTriangle(const hkvVec3& a, const hkvVec3& b, const hkvVec3& c, VColorRef color,
                                        const VSimpleRenderState_t& state) {
  std::vector<VDebugVertex>& v = commandFor(VDrawCommand::Type::Triangles, state).debugVertices;
  v.push_back({a, color});
  v.push_back({b, color});
  v.push_back({c, color});
}

void VDebugRenderInterface::DrawLine(const hkvVec3& from, const hkvVec3& to, VColorRef color,
                                     const VSimpleRenderState_t& state) {
  // A segment with a non-finite end is dropped.
  if (finite(from) && finite(to))
    addLine(from, to, color, state);
}

void VDebugRenderInterface::RenderSphere(const hkvVec3& center, float radius, VColorRef color,
                                         const VSimpleRenderState_t& state, int mode, int subdivisions) {
  // A non-finite or non-positive radius draws nothing.
  if (!finite(center) || !std::isfinite(radius) || radius <= 0.0f)
    return;
  int n = clampSubdivisions(subdivisions);
  auto point = [&](int ring, int seg) {
    // Ring 0 is the top pole and ring n the bottom one; at each pole all points of the ring
    // coincide.
    float theta = hkvMath::pi * float(ring) / float(n);     // from the top pole
    float phi = 2.0f * hkvMath::pi * float(seg) / float(n); // around z
    return center +
           hkvVec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)) *
               radius;
  };
  for (int ring = 0; ring < n; ++ring) {
    for (int seg = 0; seg < n; ++seg) {
      hkvVec3 a = point(ring, seg), b = point(ring, seg + 1), c = point(ring + 1, seg),
              d = point(ring + 1, seg + 1);
      if (mode & RENDERSHAPEMODE_SOLID) {
        // At a pole two corners of a cell coincide, so the degenerate triangle is skipped; n = 3
        // gives 2n(n-1) = 12 solid triangles.
        if (ring > 0)
          addTriangle(a, c, b, color, state);
        if (ring < n - 1)
          addTriangle(b, c, d, color, state);
      }
      if (mode & RENDERSHAPEMODE_LINES) {
        // Ring 0 lies on the pole, so only its meridian segment is drawn; n = 3 gives 9 meridian
        // and 6 ring segments.
        if (ring > 0)
          addLine(a, b, color, state);
        addLine(a, c, color, state);
      }
    }
  }
}

void VDebugRenderInterface::RenderCone(const hkvVec3& tip, const hkvVec3& direction, float angleDeg,
                                       float length, VColorRef color, const VSimpleRenderState_t& state,
                                       int mode, int subdivisions) {
  hkvVec3 axis = direction;
  // A direction that normalize rejects, or an angle outside (0, 90), draws nothing; at 90 degrees
  // the base radius would be infinite.
  if (!finite(tip) || !axis.normalize() || !std::isfinite(angleDeg) || !std::isfinite(length) ||
      length <= 0.0f || angleDeg <= 0.0f || angleDeg >= 90.0f)
    return;
  hkvMat3 frame;
  // The helper up vector is chosen so that it is never nearly parallel to the axis.
  hkvVec3 up = std::fabs(axis.z) < 0.99f ? hkvVec3(0, 0, 1) : hkvVec3(1, 0, 0);
  frame.setLookInDirection(axis, up);
  hkvVec3 side = frame.getColumn(0), side2 = frame.getColumn(2);
  // For example, 45 degrees and length 2 give a base radius of tan(45°) * 2 = 2.
  float radius = std::tan(hkvMath::degToRad(angleDeg)) * length;
  hkvVec3 baseCenter = tip + axis * length;
  int n = clampSubdivisions(subdivisions);
  auto rim = [&](int i) {
    float phi = 2.0f * hkvMath::pi * float(i) / float(n);
    return baseCenter + (side * std::cos(phi) + side2 * std::sin(phi)) * radius;
  };
  for (int i = 0; i < n; ++i) {
    hkvVec3 a = rim(i), b = rim(i + 1);
    if (mode & RENDERSHAPEMODE_SOLID) {
      addTriangle(tip, a, b, color, state);
      // The cap reuses the rim points in reverse order, so it winds opposite to the sides.
      addTriangle(baseCenter, b, a, color, state);
    }
    if (mode & RENDERSHAPEMODE_LINES) {
      addLine(tip, a, color, state);
      addLine(a, b, color, state);
    }
  }
}

void VDebugRenderInterface::emit(std::vector<VDrawCommand>& commands, int view) {
  for (VDrawCommand& c : m_pending) {
    c.view = view;
    commands.push_back(std::move(c));
  }
  // The moved-from commands are dropped, so the next frame starts with none pending.
  m_pending.clear();
}
