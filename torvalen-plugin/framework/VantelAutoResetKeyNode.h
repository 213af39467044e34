#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisTypedEngineObject_cl.h"

class IVRenderInterface;

// A node placed on the track: from its track position on, its height is the
// players' death height, its height plus the respawn offset their respawn
// height, and falling costs the fall penalty. It hands this key to the
// player manager once, as soon as the sector map can place it.
class VantelAutoResetKeyNode : public VisTypedEngineObject_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelAutoResetKeyNode)
public:
  VantelAutoResetKeyNode();
  ~VantelAutoResetKeyNode() override;

  // Inside the editor: adds the key unless it was added.
  void Initialize();
  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void Dispose() {}
  void DebugRender(IVRenderInterface* renderer, float, VColorRef color) const;

  // Hands the key to the player manager when the node lies on the sector
  // map; true when it was added now.
  bool addKey();

  hkvVec3 position{0.0f, 0.0f, 0.0f};
  float respawnOffset = -5.0f;
  float fallPenalty = 100.0f;
  bool added = false;
};
