#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/scene/VChunkFile.h"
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
  // The node's own data after the engine object's: the position, the marker
  // and what follows it.
  void serializeKey(VArchive& ar);

  hkvVec3 position{0.0f, 0.0f, 0.0f};
  float respawnOffset = -5.0f;
  float fallPenalty = 100.0f;
  bool added = false;
};

// The auto-reset nodes a scene brings. The track builder writes them into the
// scene as the chunk 'ARKN': byte version 0, int32 count, then each node's
// own data as the node archives it (serializeKey). They are made when the
// chunk is read and live until the next scene is loaded; each hands its key
// to the player manager as the nodes do.
class VantelAutoResetKeyNodes : public IVisCallbackHandler_cl {
public:
  static constexpr VChunkFile::ChunkId CHUNK_ID = VChunkFile::MakeChunkID("ARKN");

  VantelAutoResetKeyNodes();
  ~VantelAutoResetKeyNodes() override;
  VantelAutoResetKeyNodes(const VantelAutoResetKeyNodes&) = delete;
  VantelAutoResetKeyNodes& operator=(const VantelAutoResetKeyNodes&) = delete;

  // Vision::Callbacks.OnCustomChunkSerialization (the chunk) and
  // OnBeforeSceneLoaded (the old scene's nodes go).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Reads the open chunk; a damaged one is reported and brings no node.
  bool readChunk(VChunkFile& file);
  const std::vector<VSmartPtr<VantelAutoResetKeyNode>>& getNodes() const { return m_nodes; }

private:
  std::vector<VSmartPtr<VantelAutoResetKeyNode>> m_nodes;
};
