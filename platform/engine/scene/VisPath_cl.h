#pragma once
#include <vector>

#include "engine/scene/VisPathNode_cl.h"
#include "engine/world/VisObject3D_cl.h"

// A path authored in a scene: nodes (relative to the path object, which
// places and turns the whole path), open or closed. Scenes load paths into
// the world, where VisGame_cl::SearchPath finds them by object key.
//
// The smooth form is a Catmull-Rom curve through the nodes (the end nodes of
// an open path repeat as their own neighbours). Its length is measured when
// first asked for after a change, and EvalPointSmooth takes a position along
// the curve as a fraction of that length, so equal steps of u are equal
// distances.
class VisPath_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisPath_cl)
public:
  VisPath_cl();
  ~VisPath_cl() override;

  int GetPathNodeCount() const { return static_cast<int>(m_nodes.size()); }
  // Null when out of range.
  const VisPathNode_cl* GetPathNode(int index) const;
  hkvVec3 GetPathNodeWorldPosition(int index) const;
  void AddPathNode(const hkvVec3& localPosition);
  void SetPathNodePosition(int index, const hkvVec3& localPosition);
  void RemoveAllPathNodes();

  bool IsClosed() const { return m_bClosed; }
  void SetClosed(bool closed);

  // Length of the smooth curve in metres.
  float GetLength();
  // The point at fraction u (clamped to 0..1; wraps for a closed path) of
  // the smooth curve, in world space, and the curve's unit direction there
  // when `direction` is given. Without nodes: the path's own position and its
  // direction; with one node: that node.
  void EvalPointSmooth(float u, hkvVec3& position, hkvVec3* direction = nullptr);

  // Archive: version byte, closed flag, nodes, then the 3D object's data.
  void Serialize(VArchive& ar) override;

private:
  int segmentCount() const;
  void segmentPoints(int segment, hkvVec3& p0, hkvVec3& p1, hkvVec3& p2, hkvVec3& p3) const;
  void measure();

  std::vector<VisPathNode_cl> m_nodes;
  bool m_bClosed = false;
  bool m_bMeasured = false;
  // Arc length at the end of each sample, per segment.
  std::vector<float> m_arc;
  float m_fLength = 0.0f;
};
