#pragma once
#include "engine/math/hkvVec3.h"

// One node of a path: a position relative to the path object.
class VisPathNode_cl {
public:
  VisPathNode_cl() = default;
  explicit VisPathNode_cl(const hkvVec3& position) : m_vPosition(position) {}

  const hkvVec3& GetPosition() const { return m_vPosition; }

private:
  friend class VisPath_cl;
  hkvVec3 m_vPosition;
};
