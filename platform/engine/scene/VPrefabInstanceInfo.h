#pragma once
#include <vector>

#include "engine/math/hkvVec3.h"

class VisObject3D_cl;

// Where a prefab is placed and, after VPrefab::Instantiate, what it created.
class VPrefabInstanceInfo {
public:
  hkvVec3 m_vInstancePos;
  // (yaw, pitch, roll) in degrees.
  hkvVec3 m_vInstanceEuler;
  // Whether Instantiate lists the created objects in m_Instances.
  bool m_bOutputInstances = true;
  // The created 3D objects in instance order: the order the prefab stores
  // them, parents before their children.
  std::vector<VisObject3D_cl*> m_Instances;
};
