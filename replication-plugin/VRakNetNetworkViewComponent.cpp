/*
 * Makes the engine's network view a replica of the replica manager. The constructor links the view
 * to the global manager's id manager. The Query methods pick RakNet's rule for the session role
 * found in the manager's shared context. WriteAllocationID carries the owner's whole description,
 * and the update pair of Serialize and Deserialize moves the owner's synchronisation groups as a
 * bit mask followed by their data. Loading a scene with a network id marks the view as existing
 * everywhere and references it, which stops both its remote construction and the destruction
 * broadcast in the destructor.
 */
#include "replication-plugin/VRakNetNetworkViewComponent.h"

#include <vector>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/net/IVNetworkSynchronizationGroup.h"
#include "engine/net/VCompressedInt.h"
#include "engine/net/VMessageSettings.h"
#include "engine/profiling/VProfilingScope.h"
#include "engine/world/VisVariableList_cl.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetArchiveUse.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetProfiling.h"
#include "replication-plugin/vRakNetPlugin_cl.h"

using namespace RakNet;

VTYPE_IMPLEMENT(VRakNetNetworkViewComponent, IVNetworkViewComponent, &g_vRakNetModule)

void VRakNetNetworkViewComponent::VRakNetNetworkViewComponent_BuildVarList(VisVariableList_cl*) {
  // "Raknet network view": only the variables of IVNetworkViewComponent.
}
V_REGISTER_VARIABLES(VRakNetNetworkViewComponent)

namespace {
// Written after the base data when saving; loading reads this byte back but does not check it.
constexpr std::uint8_t kArchiveVersion = 0;

} // namespace

VRakNetNetworkViewComponent::VRakNetNetworkViewComponent()
    : IVNetworkViewComponent(&VRakNetManager::GlobalManager()) {
  // The id manager is set only if the global manager already has one when the view is made.
  if (NetworkIDManager* ids = VRakNetManager::GlobalManager().m_pNetworkIDManager)
    SetNetworkIDManager(ids);
}

// Only an authoritative view that is held by a replica manager and was not loaded with the scene
// sends the destruction.
VRakNetNetworkViewComponent::~VRakNetNetworkViewComponent() {
  // Copies on other machines go with the original; scene objects go with
  // each machine's own scene.
  if (replicaManager() && !IsNetworkFlagSet(FLAG_NOT_AUTHORITATIVE) &&
      !IsNetworkFlagSet(FLAG_EXISTS_EVERYWHERE))
    BroadcastDestruction();
}

void VRakNetNetworkViewComponent::SetOwner(VisTypedEngineObject_cl* pOwner) {
  IVNetworkViewComponent::SetOwner(pOwner);
}

const VNetworkViewContext& VRakNetNetworkViewComponent::context() const {
  return VRakNetManager::GlobalManager().m_Context;
}

VNetType_e VRakNetNetworkViewComponent::netType() const {
  return context().m_eNetType;
}

void VRakNetNetworkViewComponent::Serialize(VArchive& ar) {
  IVNetworkViewComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    const NetworkID id = GetNetworkID();
    // An unassigned id is saved as 0, so loading treats 0 as meaning no id.
    ar << kArchiveVersion << static_cast<std::int64_t>(id == UNASSIGNED_NETWORK_ID ? 0 : id);
    return;
  }
  std::uint8_t version = 0;
  std::int64_t id = 0;
  ar >> version >> id; // the version has only ever been 0
  // A view that travels with a replicated object is replaced on arrival.
  if (ar.hasError() || IsReplicationArchive(ar))
    return;
  // A scene object without an id stays out of replication.
  if (id == 0 || static_cast<NetworkID>(id) == UNASSIGNED_NETWORK_ID)
    return;
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  // Without an active peer, the loaded id is dropped and only a message is logged.
  if (!manager.m_pRakPeer || !manager.m_pRakPeer->IsActive()) {
    Vision::Error.SystemMessage(
        "######### RAKNET Network ID nicht gesetzt! (sollte nur im Singleplayer auftreten!)");
    return;
  }
  // Every machine loads the same scene object itself, and only the server keeps authority over it.
  SetNetworkFlag(FLAG_EXISTS_EVERYWHERE);
  if (netType() != VNT_Server)
    SetNetworkFlag(FLAG_NOT_AUTHORITATIVE);
  SetNetworkID(static_cast<NetworkID>(id));
  // The view is referenced only after its flags and id are set.
  manager.m_pReplicaManager->Reference(this, 0);
}

// ---------------------------------------------------------------- replication rules

RM3ConstructionState VRakNetNetworkViewComponent::QueryConstruction(Connection_RM3* destinationConnection,
                                                                    ReplicaManager3*) {
  // Scene objects are already on every machine, whatever the role.
  if (IsNetworkFlagSet(FLAG_EXISTS_EVERYWHERE))
    return RM3CS_ALREADY_EXISTS_REMOTELY;
  // The boolean tells RakNet's helper whether this machine is the server; an unknown role always
  // sends construction.
  switch (netType()) {
  case VNT_Server:
    return QueryConstruction_ServerConstruction(destinationConnection, true);
  case VNT_Client:
    return QueryConstruction_ServerConstruction(destinationConnection, false);
  case VNT_Peer:
    return QueryConstruction_PeerToPeer(destinationConnection, R3P2PM_SINGLE_OWNER);
  default:
    return RM3CS_SEND_CONSTRUCTION;
  }
}

// The same role split decides whether construction from another machine is accepted; an unknown
// role accepts all of it.
bool VRakNetNetworkViewComponent::QueryRemoteConstruction(Connection_RM3* sourceConnection) {
  switch (netType()) {
  case VNT_Server:
    return QueryRemoteConstruction_ServerConstruction(sourceConnection, true);
  case VNT_Client:
    return QueryRemoteConstruction_ServerConstruction(sourceConnection, false);
  case VNT_Peer:
    return QueryRemoteConstruction_PeerToPeer(sourceConnection);
  default:
    return true;
  }
}

// An unknown role always calls Serialize for every connection.
RM3QuerySerializationResult
VRakNetNetworkViewComponent::QuerySerialization(Connection_RM3* destinationConnection) {
  switch (netType()) {
  case VNT_Server:
    return QuerySerialization_ServerSerializable(destinationConnection, true);
  case VNT_Client:
    return QuerySerialization_ServerSerializable(destinationConnection, false);
  case VNT_Peer:
    return QuerySerialization_PeerToPeer(destinationConnection, R3P2PM_SINGLE_OWNER);
  default:
    return RM3QSR_CALL_SERIALIZE;
  }
}

// When a connection drops and the role is unknown, the replica is deleted and its destruction
// broadcast.
RM3ActionOnPopConnection
VRakNetNetworkViewComponent::QueryActionOnPopConnection(Connection_RM3* droppedConnection) const {
  switch (context().m_eNetType) {
  case VNT_Server:
    return QueryActionOnPopConnection_Server(droppedConnection);
  case VNT_Client:
    return QueryActionOnPopConnection_Client(droppedConnection);
  case VNT_Peer:
    return QueryActionOnPopConnection_PeerToPeer(droppedConnection);
  default:
    return RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION;
  }
}

// ---------------------------------------------------------------- construction and destruction

void VRakNetNetworkViewComponent::WriteAllocationID(Connection_RM3*, BitStream* allocationIdBitstream) const {
  // The owner's full description goes in the allocation-id stream; SerializeConstruction then adds
  // only the construction value.
  VProfilingScope profile(VRakNetProfiling::id(VRakNetProfiling::SEND_FULL_OBJECT_REPLICA));
  VRakNetArchiveUse use("replica construction");
  // The Replica3 hook is const, while writing the object through the archive is not.
  const_cast<VRakNetNetworkViewComponent*>(this)->ReplicateObject(use.archive());
  use.close();
  const std::vector<unsigned char>& bytes = use.written();
  // Aligned so that the archive bytes land on whole bytes in the stream.
  allocationIdBitstream->AlignWriteToByteBoundary();
  allocationIdBitstream->Write(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<unsigned int>(bytes.size()));
}

void VRakNetNetworkViewComponent::SerializeConstruction(BitStream* constructionBitstream, Connection_RM3*) {
  // One 64-bit value; DeserializeConstruction reads exactly this back.
  constructionBitstream->Write(GetConstructionValue());
}

bool VRakNetNetworkViewComponent::DeserializeConstruction(BitStream* constructionBitstream, Connection_RM3*) {
  std::uint64_t value = 0;
  // A stream too short for the value fails the read, and returning false refuses the copy.
  if (!constructionBitstream->Read(value)) {
    Vision::Error.Warning(
        "VRakNetNetworkViewComponent: construction data without the construction value; refused");
    return false;
  }
  SetConstructionValue(value);
  return true;
}

// Destruction carries no payload, so it is always accepted.
bool VRakNetNetworkViewComponent::DeserializeDestruction(BitStream*, Connection_RM3*) {
  return true;
}

void VRakNetNetworkViewComponent::DeallocReplica(Connection_RM3*) {
  // With an owner, disposing the owner frees this view as well.
  if (m_pOwner) {
    m_pOwner->DisposeObject(); // takes this view with it
    return;
  }
  VSmartPtr<VRakNetNetworkViewComponent> last(this); // deletes an unowned view nobody holds
}

// ---------------------------------------------------------------- updates

RM3SerializationResult VRakNetNetworkViewComponent::Serialize(SerializeParameters* serializeParameters) {
  VProfilingScope profile(VRakNetProfiling::id(VRakNetProfiling::SEND_OBJECT_UPDATES));
  // Both start at low priority and unreliable on channel 0; Generalize folds in the settings of
  // each group that has something to send.
  VMessageSettings merged(VMessageSettings::PRIORITY_LOW, VMessageSettings::UNRELIABLE, 0);
  VMessageSettings perGroup(VMessageSettings::PRIORITY_LOW, VMessageSettings::UNRELIABLE, 0);
  const VNetworkViewContext& ctx = context();
  const int count = GetSynchronizationGroupCount();
  // Bits at or above the group count are cleared. With 3 groups the mask is 0b111; with 32 or
  // more, all bits are kept, which avoids shifting by 32.
  std::uint32_t mask = GetUpdateMask() & (count >= 32 ? ~0u : (1u << count) - 1u);
  for (int n = 0; n < count; ++n) {
    const std::uint32_t bit = 1u << n;
    if ((mask & bit) == 0)
      continue;
    VNetworkSynchronizationGroupInstanceInfo_t* entry = GetSynchronizationGroup(n);
    // A group that declines this time is taken out of the mask, so its data is neither written nor
    // announced.
    if (entry->m_pGroup->QuerySynchronize(ctx, *entry, perGroup))
      merged.Generalize(perGroup);
    else
      mask &= ~bit;
  }
  // When no group wants to send, no packet goes out at all.
  if (mask == 0)
    return RM3SR_DO_NOT_SERIALIZE;

  VRakNetArchiveUse use("replica update");
  VArchive& ar = use.archive();
  // The mask comes first so the receiver knows which groups follow, in index order.
  WriteCompressedInt(ar, mask);
  for (int n = 0; n < count; ++n) {
    if (mask & (1u << n)) {
      VNetworkSynchronizationGroupInstanceInfo_t* entry = GetSynchronizationGroup(n);
      entry->m_pGroup->Synchronize(ctx, *entry, ar);
    }
  }
  if (!use.close())
    return RM3SR_DO_NOT_SERIALIZE; // the archive reported why
  // Only the first channel is used, with the merged settings of the sending groups.
  ReplicaSendSettings& settings = serializeParameters->sendSettings[0];
  settings.priority = static_cast<PacketPriority>(merged.GetPriority());
  settings.reliability = static_cast<PacketReliability>(merged.GetReliability());
  settings.orderingChannel = static_cast<char>(merged.GetOrderingChannel());
  const std::vector<unsigned char>& bytes = use.written();
  BitStream& output = serializeParameters->outputBitstream[0];
  // Aligned so that the archive bytes land on whole bytes, as in WriteAllocationID.
  output.AlignWriteToByteBoundary();
  output.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
  // Every connection that QuerySerialization let through gets the same bytes.
  return RM3SR_BROADCAST_IDENTICALLY;
}

void VRakNetNetworkViewComponent::Deserialize(DeserializeParameters* deserializeParameters) {
  VProfilingScope profile(VRakNetProfiling::id(VRakNetProfiling::RECEIVE_OBJECT_UPDATES));
  // Nothing written on the first channel means there is no update.
  if (!deserializeParameters->bitstreamWrittenTo[0])
    return;
  VRakNetArchiveUse use(deserializeParameters->serializationBitstream[0], "replica update");
  VArchive& ar = use.archive();
  std::uint32_t mask = 0;
  // A mask that cannot be read ends the update with nothing applied.
  if (!ReadCompressedInt(ar, mask))
    return;
  const VNetworkViewContext& ctx = context();
  const int count = GetSynchronizationGroupCount();
  // Groups are read in the order Serialize wrote them; the first archive error stops the loop, so
  // later groups are not fed bad data.
  for (int n = 0; n < count && !ar.hasError(); ++n) {
    if (mask & (1u << n)) {
      VNetworkSynchronizationGroupInstanceInfo_t* entry = GetSynchronizationGroup(n);
      entry->m_pGroup->Synchronize(ctx, *entry, ar);
    }
  }
  // Bits for groups this object lacks are only warned about. With count 3 and mask 0b1001,
  // shifting by 3 leaves 1. With 32 groups every bit is valid, so the check is skipped.
  if (!ar.hasError() && count < 32 && (mask >> count) != 0)
    Vision::Error.Warning("VRakNetNetworkViewComponent: an update for %s names groups beyond its %d; ignored",
                          m_pOwner ? m_pOwner->GetTypeName() : "an object without owner", count);
  ar.Close();
}
