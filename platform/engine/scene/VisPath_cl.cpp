/*
 * Builds a Catmull-Rom curve through the path's local nodes and places it in the world with the
 * object's rotation and position. Every edit clears m_bMeasured, and GetLength and EvalPointSmooth
 * call measure first when it is clear. measure samples each segment into the cumulative length
 * table m_arc. EvalPointSmooth turns a fraction of the length into a distance, finds that
 * distance's sample in m_arc, and recovers the segment and curve parameter from the sample's
 * index. Serialize writes and reads the closed flag and nodes ahead of the base object's data.
 */
#include "engine/scene/VisPath_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"

VTYPE_IMPLEMENT(VisPath_cl, VisObject3D_cl, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// m_arc holds exactly this many entries per segment, which EvalPointSmooth relies on to map an
// index back to a segment.
constexpr int kSamplesPerSegment = 32;

// Uniform Catmull-Rom point that gives p1 at t 0 and p2 at t 1, with p0 and p3 shaping the
// tangents.
hkvVec3 catmullRom(const hkvVec3& p0, const hkvVec3& p1, const hkvVec3& p2, const hkvVec3& p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

// Derivative of catmullRom with respect to t; it is not unit length.
hkvVec3 catmullRomTangent(const hkvVec3& p0, const hkvVec3& p1, const hkvVec3& p2, const hkvVec3& p3,
                          float t) {
  return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * t * t)) *
         0.5f;
}
} // namespace

VisPath_cl::VisPath_cl() = default;
VisPath_cl::~VisPath_cl() = default;

const VisPathNode_cl* VisPath_cl::GetPathNode(int index) const {
  return index >= 0 && index < GetPathNodeCount() ? &m_nodes[static_cast<std::size_t>(index)] : nullptr;
}

hkvVec3 VisPath_cl::GetPathNodeWorldPosition(int index) const {
  const VisPathNode_cl* node = GetPathNode(index);
  // An out-of-range index gives the path object's own position.
  return node ? GetRotationMatrix() * node->m_vPosition + GetPosition() : GetPosition();
}

void VisPath_cl::AddPathNode(const hkvVec3& localPosition) {
  m_nodes.emplace_back(localPosition);
  m_bMeasured = false;
}

void VisPath_cl::SetPathNodePosition(int index, const hkvVec3& localPosition) {
  if (index < 0 || index >= GetPathNodeCount())
    return;
  m_nodes[static_cast<std::size_t>(index)].m_vPosition = localPosition;
  m_bMeasured = false;
}

void VisPath_cl::RemoveAllPathNodes() {
  m_nodes.clear();
  m_bMeasured = false;
}

void VisPath_cl::SetClosed(bool closed) {
  m_bClosed = closed;
  m_bMeasured = false;
}

int VisPath_cl::segmentCount() const {
  int n = GetPathNodeCount();
  if (n < 2)
    return 0;
  // A closed path adds a segment from the last node back to the first, so 4 nodes give 4 segments
  // closed and 3 open.
  return m_bClosed ? n : n - 1;
}

void VisPath_cl::segmentPoints(int segment, hkvVec3& p0, hkvVec3& p1, hkvVec3& p2, hkvVec3& p3) const {
  int n = GetPathNodeCount();
  auto node = [&](int i) -> const hkvVec3& {
    if (m_bClosed)
      i = ((i % n) + n) % n;
    else
      i = std::clamp(i, 0, n - 1);
    return m_nodes[static_cast<std::size_t>(i)].m_vPosition;
  };
  // Segment s runs from node s to node s+1; on an open path the clamp repeats an end node as its
  // own neighbour.
  p0 = node(segment - 1);
  p1 = node(segment);
  p2 = node(segment + 1);
  p3 = node(segment + 2);
}

void VisPath_cl::measure() {
  m_arc.clear();
  float total = 0.0f;
  for (int s = 0; s < segmentCount(); ++s) {
    hkvVec3 p0, p1, p2, p3;
    segmentPoints(s, p0, p1, p2, p3);
    // Chord lengths between consecutive samples approximate the arc, and each pushed value is the
    // total length up to that sample.
    hkvVec3 prev = p1;
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      hkvVec3 cur = catmullRom(p0, p1, p2, p3, static_cast<float>(k) / kSamplesPerSegment);
      total += (cur - prev).getLength();
      m_arc.push_back(total);
      prev = cur;
    }
  }
  m_fLength = total;
  m_bMeasured = true;
}

float VisPath_cl::GetLength() {
  if (!m_bMeasured)
    measure();
  return m_fLength;
}

void VisPath_cl::EvalPointSmooth(float u, hkvVec3& position, hkvVec3* direction) {
  if (!m_bMeasured)
    measure();
  if (GetPathNodeCount() == 0) {
    position = GetPosition();
    if (direction)
      *direction = GetDirection();
    return;
  }
  // One node, or nodes that all coincide, give no length to walk along.
  if (segmentCount() == 0 || m_fLength <= 0.0f) {
    position = GetPathNodeWorldPosition(0);
    if (direction)
      *direction = GetDirection();
    return;
  }
  if (!std::isfinite(u))
    u = 0.0f;
  // Wrapping maps 1.25 to 0.25 and -0.25 to 0.75.
  if (m_bClosed)
    u -= std::floor(u);
  else
    u = std::clamp(u, 0.0f, 1.0f);
  float target = u * m_fLength;
  // First sample whose cumulative length reaches the target; the end check covers a target that
  // rounding puts past the last entry.
  auto it = std::lower_bound(m_arc.begin(), m_arc.end(), target);
  if (it == m_arc.end())
    --it;
  std::size_t i = static_cast<std::size_t>(it - m_arc.begin());
  float before = i > 0 ? m_arc[i - 1] : 0.0f;
  float span = m_arc[i] - before;
  float frac = span > 0.0f ? std::clamp((target - before) / span, 0.0f, 1.0f) : 0.0f;
  // With 32 samples, index 40 and frac 0.5 give segment 1 and t (8 + 0.5) / 32, about 0.266.
  int segment = static_cast<int>(i / kSamplesPerSegment);
  float t = (static_cast<float>(i % kSamplesPerSegment) + frac) / kSamplesPerSegment;
  hkvVec3 p0, p1, p2, p3;
  segmentPoints(segment, p0, p1, p2, p3);
  position = GetRotationMatrix() * catmullRom(p0, p1, p2, p3, t) + GetPosition();
  if (direction) {
    hkvVec3 d = catmullRomTangent(p0, p1, p2, p3, t);
    // Where normalize fails on the tangent, the chord from p1 to p2 is used, then the x axis.
    if (!d.normalize()) {
      d = p2 - p1;
      if (!d.normalize())
        d = hkvVec3(1, 0, 0);
    }
    *direction = GetRotationMatrix() * d;
  }
}

void VisPath_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // The node count is written as 32 bits, followed by each position.
    ar << kArchiveVersion << m_bClosed << static_cast<std::uint32_t>(m_nodes.size());
    for (const VisPathNode_cl& node : m_nodes)
      ar << node.m_vPosition;
  } else {
    std::uint8_t version = 0;
    std::uint32_t count = 0;
    ar >> version;
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown path version %u", GetTypeName(), version);
      return;
    }
    ar >> m_bClosed >> count;
    if (ar.hasError())
      return;
    // Rejects a count that the remaining bytes cannot hold at 12 bytes per node, before m_nodes is
    // cleared, so the existing nodes stay.
    if (count > ar.Remaining() / 12) {
      ar.fail("%s: %u path nodes do not fit into the data", GetTypeName(), count);
      return;
    }
    m_nodes.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      hkvVec3 p;
      ar >> p;
      if (!p.isFinite()) {
        ar.fail("%s: path node %u is not finite", GetTypeName(), i);
        return;
      }
      m_nodes.emplace_back(p);
    }
    // Loaded nodes must be measured again.
    m_bMeasured = false;
  }
  VisObject3D_cl::Serialize(ar);
}
