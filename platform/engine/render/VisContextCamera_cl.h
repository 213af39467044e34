#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

// The camera of a render context: a position and a rotation. The camera
// looks along the rotation's local +y (column 1, forward), with local +x
// (column 0) to the right and local +z (column 2) up, like every engine
// object.
class VisContextCamera_cl : public VRefCounter {
public:
  const hkvVec3& GetPosition() const { return m_position; }
  void SetPosition(const hkvVec3& position) { m_position = position; }
  const hkvMat3& GetRotationMatrix() const { return m_rotation; }
  void SetRotationMatrix(const hkvMat3& rotation) { m_rotation = rotation; }
  // Turns the camera to look along `direction` with z up; false (unchanged)
  // for a zero or vertical direction.
  bool SetDirection(const hkvVec3& direction) { return m_rotation.setLookInDirection(direction); }

  hkvVec3 getRight() const { return m_rotation.getColumn(0); }
  hkvVec3 getForward() const { return m_rotation.getColumn(1); }
  hkvVec3 getUp() const { return m_rotation.getColumn(2); }

private:
  hkvVec3 m_position;
  hkvMat3 m_rotation;
};
