#pragma once
#include "engine/scene/VBaseMesh.h"

// The mesh an entity shows (VisBaseEntity_cl::SetMesh). Loaded and shared
// through VMeshManager.
class VDynamicMesh : public VBaseMesh {
public:
  VDynamicMesh() = default;
};
