/*
 * Gives the player manager its auto-reset keys from two sources. Single nodes add their key in the
 * editor on init or deserialization, and otherwise when sector data or level loading finishes. The
 * scene chunk is turned into nodes at load by VantelAutoResetKeyNodes. addKey sets the added flag
 * only on success, so later triggers retry until the sector map can place the node. serializeKey
 * uses a marker float to tell two file layouts apart.
 */
#include "framework/VantelAutoResetKeyNode.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/render/IVRenderInterface.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"

VTYPE_IMPLEMENT(VantelAutoResetKeyNode, VisTypedEngineObject_cl, &gTorvalenModule)

namespace {
// Files written before the fall penalty existed hold the respawn offset here
// instead of this marker.
constexpr float kMarker = 10000.0f;
} // namespace

// Every node, including each one readChunk creates, listens for both loading events itself; the
// destructor deregisters so the engine never calls a deleted node.
VantelAutoResetKeyNode::VantelAutoResetKeyNode() {
  VantelSectorMapper::OnLoadingSectorDataFinished.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelAutoResetKeyNode::~VantelAutoResetKeyNode() {
  VantelSectorMapper::OnLoadingSectorDataFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void VantelAutoResetKeyNode::Initialize() {
  if (Vision::Editor.IsInEditor() && !added)
    addKey();
}

void VantelAutoResetKeyNode::OnDeserializationCallback() {
  if (Vision::Editor.IsInEditor() && !added)
    addKey();
}

void VantelAutoResetKeyNode::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Once the key is added, every event is ignored; a failed addKey leaves added false, so the next
  // of the two events tries again.
  if (!data || added)
    return;
  if (data->m_pSender == &VantelSectorMapper::OnLoadingSectorDataFinished ||
      data->m_pSender == &Vantel::VantelLevelLoadingFinished)
    addKey();
}

bool VantelAutoResetKeyNode::addKey() {
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!mapper || !manager)
    return false;
  const SectorInterpolationParams where =
      mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  if (!where.isOnTrack())
    return false;
  // The node's height is the death height, and height plus offset is the respawn height. Example:
  // z = 12 with the default offset -5 gives a respawn height of 7.
  manager->addAutoResetKey(where.progress, position.z, position.z + respawnOffset, fallPenalty);
  added = true;
  return true;
}

void VantelAutoResetKeyNode::Serialize(VArchive& ar) {
  VisTypedEngineObject_cl::Serialize(ar);
  if (ar.hasError())
    return;
  serializeKey(ar);
}

// Saving always writes the layout with the marker 10000. Loading reads a fourth float: below 10000
// it is an old file's respawn offset, and the penalty takes 100; otherwise offset and penalty
// follow. Example: an old 3.0 gives offset 3 and penalty 100. A read error after the position
// keeps the previous offset and penalty.
void VantelAutoResetKeyNode::serializeKey(VArchive& ar) {
  if (ar.IsSaving()) {
    ar << position << kMarker << respawnOffset << fallPenalty;
    return;
  }
  float marker = 0.0f;
  ar >> position.x >> position.y >> position.z >> marker;
  if (ar.hasError())
    return;
  if (marker < kMarker) {
    respawnOffset = marker;
    fallPenalty = 100.0f;
    return;
  }
  ar >> respawnOffset >> fallPenalty;
}

void VantelAutoResetKeyNode::DebugRender(IVRenderInterface* renderer, float, VColorRef color) const {
  if (!renderer)
    return;
  // The 10 x 10 square at the death height.
  const hkvVec3 u(5.0f, 0.0f, 0.0f), v(0.0f, 5.0f, 0.0f);
  const hkvVec3 corners[4] = {position - u - v, position + u - v, position + u + v, position - u + v};
  const VSimpleRenderState_t plane(VIS_TRANSP_ALPHA, 1);
  for (int i = 0; i < 4; ++i)
    renderer->DrawLine(corners[i], corners[(i + 1) % 4], color, plane);
  // The line up to the respawn point and a small box around it.
  const hkvVec3 respawn(position.x, position.y, position.z + respawnOffset);
  renderer->DrawLine(position, respawn, color, VSimpleRenderState_t(VIS_TRANSP_NONE, 1));
  const VSimpleRenderState_t box(VIS_TRANSP_ALPHA, 1);
  // Each corner a is joined to every corner whose index adds one bit clear in a, so each of the 12
  // edges (8 × 3 / 2) of the 0.5-unit cube is drawn once.
  for (int a = 0; a < 8; ++a) {
    const hkvVec3 pa =
        respawn + hkvVec3((a & 1) ? 0.25f : -0.25f, (a & 2) ? 0.25f : -0.25f, (a & 4) ? 0.25f : -0.25f);
    for (int bit : {1, 2, 4}) {
      if (a & bit)
        continue;
      const int b = a | bit;
      const hkvVec3 pb =
          respawn + hkvVec3((b & 1) ? 0.25f : -0.25f, (b & 2) ? 0.25f : -0.25f, (b & 4) ? 0.25f : -0.25f);
      renderer->DrawLine(pa, pb, color, box);
    }
  }
}

VantelAutoResetKeyNodes::VantelAutoResetKeyNodes() {
  Vision::Callbacks.OnCustomChunkSerialization.RegisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.RegisterCallback(this);
}

VantelAutoResetKeyNodes::~VantelAutoResetKeyNodes() {
  Vision::Callbacks.OnCustomChunkSerialization.DeregisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.DeregisterCallback(this);
}

void VantelAutoResetKeyNodes::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnBeforeSceneLoaded) {
    m_nodes.clear();
  } else if (data->m_pSender == &Vision::Callbacks.OnCustomChunkSerialization) {
    auto* chunk = static_cast<VCustomSceneChunkDataObject*>(data);
    if (chunk->IsLoading() && chunk->m_iChunkID == CHUNK_ID) {
      chunk->m_bProcessed = true;
      readChunk(chunk->m_File);
    }
  }
}

// Parses into a local vector and keeps it only if the version is 0, the count is plausible, no
// read failed and the chunk is used up exactly; m_nodes was cleared first, so a damaged chunk
// leaves no node. The bound counts 16 bytes per node (three position floats and the marker), so a
// 100-byte chunk allows at most 6 nodes.
bool VantelAutoResetKeyNodes::readChunk(VChunkFile& file) {
  m_nodes.clear();
  const unsigned char* bytes = file.GetChunkData();
  const std::size_t size = file.GetChunkSize();
  VMemoryInStream in(bytes, size, file.getName());
  VArchive ar(&in, file.getName());
  std::uint8_t version = 0;
  std::int32_t count = 0;
  ar >> version >> count;
  // Every node takes at least its position and the marker.
  const bool fits = count >= 0 && static_cast<std::size_t>(count) <= size / 16;
  std::vector<VSmartPtr<VantelAutoResetKeyNode>> nodes;
  for (std::int32_t i = 0; fits && version == 0 && i < count && !ar.hasError(); ++i) {
    VSmartPtr<VantelAutoResetKeyNode> node = new VantelAutoResetKeyNode();
    node->serializeKey(ar);
    nodes.push_back(node);
  }
  if (version != 0 || !fits || ar.hasError() || ar.Remaining() != 0) {
    Vision::Error.Warning("The auto-reset nodes (chunk 'ARKN') of '%s' are damaged and are ignored",
                          file.getName());
    return false;
  }
  m_nodes = std::move(nodes);
  return true;
}
